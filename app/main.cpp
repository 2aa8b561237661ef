#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "-help") == 0) {
        std::puts("vrn -project <folder>");
        return 0;
    }
    return 0;
}
