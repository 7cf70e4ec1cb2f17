/*
 * Forwards every argument, program name included, to runCommand, whose result is the exit code.
 */
#include "ops/commands.h"

int main(int argc, char** argv)
{
    return vestra::runCommand(std::vector<std::string>(argv, argv + argc));
}
