// Writes the demo project into the folder given on the command line: the project the README's
// run command starts the runtime on.

#include "tools/projectwriter/CommunicationDemo.h"
#include "tools/projectwriter/ProjectFolder.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_demo <project folder>\n");
        return 1;
    }
    try {
        ProjectWriter::ProjectFolder demo("Demo");
        demo.SetBuildCount(1);
        demo.SetDisplaySize(800, 480);
        demo.SetDataDirectory("data");
        demo.VrnIni().Set("Scheduler", "Strategy", "2");
        demo.VrnIni().Set("General", "WebcamTimeout", "10");
        // One simulated PLC with a few tags of each type.
        ProjectWriter::AddDemoCommunication(demo);
        demo.Write(argv[1]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_demo: %s\n", error.what());
        return 1;
    }
    return 0;
}
