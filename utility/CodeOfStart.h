#pragma once
// What a start runs as code, told from what it only reads. The program is code, whatever it
// holds; so is the script an interpreter is given ("sh tools/mail.sh", "python3 -u x.py",
// "awk -f x.awk", "java -jar x.jar"), the jars and folders of java's class path ("java -cp
// tools/app.jar com.acme.Main"), and the program a wrapper hands on to ("nohup", "nice -n 5",
// "timeout 60", "sudo", "xterm -e", "wine"), with its own script in turn. A multi-call program's
// applet ("busybox ash tools/s.sh") is read by the applet's own entry, and is no file. Every other
// argument is data the program reads or writes: a document handed to an opener or a viewer, an
// export to mail, copy or print. A command text ("sh -c ...", "perl -e ...", awk's program text)
// is no file at all.
//
// Interpreters and wrappers are known by their program's name (its folder and a trailing version
// left out: "/usr/bin/python3.11" is "python"), from the one list in CodeOfStart.cpp, which knows
// the options of each that take the next word.
//
// What a file is, is told by what it holds (HoldsCode): an executable image or a "#!" script.
// The launcher starts such a file (with execute permission) and opens every other one as a
// document; the runtime's own-file check keeps a program's place while code lies there. What a
// wrapper hands on to is run whatever it holds: a wrapper starts it with execvp, which runs a
// file without "#!" line as shell commands.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct StartCode {
    // As named (a bare name is looked up on the search path): the program started, then each
    // one a wrapper before it hands on to.
    std::vector<std::string> programs;
    std::vector<std::string> scripts;   // the interpreters' scripts, as named
    std::vector<std::string> classPath; // java's jars and folders of code, as named ("lib/*": lib's jars)
};

StartCode CodeOfStart(const std::string& program, const std::vector<std::string>& arguments);

// The program's name without its folder and a trailing version ("python3.11" -> "python").
std::string ProgramFamily(const std::string& program);

// Whether a file that begins with `firstBytes` is code: an executable image ("\x7f" "ELF") or a
// "#!" script. A CSV, a text or a picture never begins so.
bool BeginsAsCode(std::string_view firstBytes);
// The same for the regular file open at `fd` (read from its start, its offset left alone); a
// file that is no regular file, or cannot be read, is no code.
bool HoldsCode(int fd);
// How many first bytes BeginsAsCode needs.
inline constexpr std::size_t CodeMarkSize = 4;
