/*
 * Hands the arguments to runTovali and exits with its status.
 */
#include "cli/Entry.h"

int main(int argc, char *argv[])
{
    return runTovali(argc, argv);
}
