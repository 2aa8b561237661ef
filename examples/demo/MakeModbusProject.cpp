// Writes a small project whose one communication is Modbus TCP, for trying the runtime against
// a real PLC or a Modbus server: make_modbus_project <project folder> [host [port]]
// (127.0.0.1 and 1502 when not given). Its tags are listed in ProjectWriter::AddModbusCommunication.

#include "tools/projectwriter/CommunicationDemo.h"
#include "tools/projectwriter/ProjectFolder.h"

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: make_modbus_project <project folder> [host [port]]\n");
        return 1;
    }
    try {
        const std::string host = argc > 2 ? argv[2] : "127.0.0.1";
        const unsigned port = argc > 3 ? static_cast<unsigned>(std::stoul(argv[3])) : 1502u;
        ProjectWriter::ProjectFolder project("ModbusTest");
        project.SetBuildCount(1);
        project.SetDisplaySize(800, 480);
        project.SetDataDirectory("data");
        ProjectWriter::AddModbusCommunication(project, host, port);
        project.Write(argv[1]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_modbus_project: %s\n", error.what());
        return 1;
    }
    return 0;
}
