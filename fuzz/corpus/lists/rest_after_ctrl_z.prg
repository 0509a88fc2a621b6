1 2 3
abcafter
