#pragma once
// What a start runs as code, told from what it only reads. The program is code, whatever it
// holds; so is the script an interpreter is given as its operand ("sh tools/mail.sh", "python3
// -u x.py"). Every other argument is data the program reads or writes: a document handed to an
// opener or a viewer, an export to mail, copy or print. A command text ("sh -c ...", "perl -e
// ...") is no file at all.
//
// Interpreters are known by their program's name (its folder and a trailing version left out:
// "/usr/bin/python3.11" is "python"), from the one list in CodeOfStart.cpp; "env" hands on to the
// program it names.

#include <string>
#include <vector>

struct StartCode {
    std::vector<std::string> programs; // as named: a bare name is looked up on the search path
    std::vector<std::string> scripts;  // the interpreters' script operands, as named
};

StartCode CodeOfStart(const std::string& program, const std::vector<std::string>& arguments);

// The program's name without its folder and a trailing version ("python3.11" -> "python").
std::string ProgramFamily(const std::string& program);
