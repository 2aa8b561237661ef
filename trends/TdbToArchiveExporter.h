#pragma once
// Writes the samples of a block's TDB ring file to a new text archive in the same folder, named
// by ArchiveFileName::Make, oldest first; the TDB file is left as it is. True when the archive is
// in place or the file held no sample; false without the lock, with a file that is not a whole
// TDB file, without space ("Not enough Diskspace available (<n> kB)"), or when the archive could
// not be written ("Graph: Cannot write to file: <name>": nothing is left at its name).

#include <string>

class TdbFile;

bool TdbToArchiveExporter(TdbFile& file, const std::string& tdbName);
