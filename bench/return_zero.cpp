// A program that does nothing but start and end, built and linked as ztprog is: the yardstick
// for what a start of ztprog costs above the start of any process.
int main()
{
    return 0;
}
