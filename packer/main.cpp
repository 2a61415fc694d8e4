/*
 * Passes the command line to zelt::Main; if that returns, the exit status is 0.
 */
#include "packer/driver.h"

int main(int argc, char** argv) { zelt::Main(argc, argv); }
