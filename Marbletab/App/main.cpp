/*
 * Hands the command line to MarbletabApp::run() and returns its exit code.
 */
#include "Marbletab/App/MarbletabApp.h"

int main(int argc, char** argv)
{
    return MarbletabApp::run(argc, argv);
}
