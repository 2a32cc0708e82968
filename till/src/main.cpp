// The till application's entry: everything happens in run().
#include "lib/run.h"

int main(int argc, char** argv) { return tivra::till::run(argc, argv); }
