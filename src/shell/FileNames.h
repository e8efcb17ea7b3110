// The fixed file names of the program.
#pragma once

namespace shell {

// The folder beside the program file that holds the database files and their backups.
inline constexpr char dataFolderName[] = "Put data files here!";
// The throw-away database in the preferences folder that lets go of the record file.
inline constexpr char scratchDatabaseName[] = "deletemeQX";

}  // namespace shell
