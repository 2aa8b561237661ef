#pragma once
// Every program the runtime starts for the project is the runtime's own from the project's load,
// whether or not it exists yet: what "Execute external", the library call, the restart's custom
// command and the log viewer name on the project's buttons and in its scripts (the scripts its
// triggers run among them) with constant texts, and the restart coordinator. Each is kept by the
// one rule of what a start runs as code (utility/ProcessStart.h): the program, an interpreter's
// script, java's class path and what a wrapper hands on to, never the files the arguments only
// name. A program named through tags is
// kept at its launch.

class ProjectRoot;

void KeepProgramsTheProjectNames(const ProjectRoot& root);
