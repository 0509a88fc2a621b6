#include "run/programming_run.hpp"

// The command line is not looked at: the program's only input is the console and its files.
int main()
{
    return zt::run_programming();
}
