#pragma once
// The folders a program keeps its files in. What the framework keeps "beside the program"
// (settings, saved messages, documents) goes to the executable's folder while that can be
// written, as on the desktops it was written for; an installed program's folder usually
// cannot be, and then the files go to a folder named after the program in the user's data
// folder (XDG_DATA_HOME, else ~/.local/share). Reads look in the writable folder first, so a
// file saved there wins over the one shipped beside the executable. All names end in "/".

#include <QString>

// The user's temporary folder: TMPDIR when it names a folder, else /tmp.
QString TempFolder();

// The executable's folder, or the folder SetProgramFolder gave.
QString ProgramFolder();
// Puts folder in the place of the executable's folder (tests, installations that keep their
// files elsewhere); an empty folder returns to the executable's.
void SetProgramFolder(const QString &folder);

// Where files kept beside the program are written: ProgramFolder when it exists or can be
// made and can be written, else the program's folder under the user's data folder, made on
// first use. Raises EFileError when neither can be made.
QString WritableProgramFolder();

// A file kept beside the program (a Windows-style relative name, letter case as on disk), for
// reading: in the writable folder when it is there, else in ProgramFolder when it is there,
// else the writable folder's name for it.
QString ProgramFileToRead(const QString &relativeName);
// The same file for writing: always in the writable folder, whose subfolders are made.
QString ProgramFileToWrite(const QString &relativeName);
