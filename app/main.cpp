#include "shell/ProcessEntry.h"

int main(int argc, char** argv)
{
    return KTN::Core::ProcessMain(argc, argv);
}
