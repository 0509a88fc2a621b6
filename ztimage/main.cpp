/*
 * Passes the command line to run_ztimage and returns its status.
 */
#include "ztimage/tool.hpp"

int main(int argc, char** argv)
{
    return zt::run_ztimage(argc, argv);
}
