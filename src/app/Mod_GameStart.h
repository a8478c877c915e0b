// The start procedure and the shutdown: the launcher hand-off, the single
// instance check, the folders and configuration files, the engine on the main
// window, the toolkit, the network object, and the frame loop in between.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "base/clsOperXML.h"

// Set by the entry point before Main: the command line (the arguments joined
// by one blank) and the executable's file name without folder.
extern std::string strCommand;
extern std::string strExeName;

// The title of the start procedure's message boxes.
inline constexpr const char* kAppTitle = "Lumvex";
// The hall server address used when setting.ini names none. The environment
// variable HALL_DEFAULT_SERVER replaces it.
inline constexpr const char* kDefaultServer = "127.0.0.1";
std::string DefaultServerAddress();

void Main();
// True when the last Main was refused: before the frame loop (launcher
// hand-off, configuration, a running copy, no engine) or when the hall's
// windows could not be built. The program then exits with a failure status.
bool StartRefused();
void MarkStartRefused();
bool StartEngine();
bool InitD3D();
bool InitHall();
// The decoded text of data/UI/Skin.xml; a missing file or one that decodes to
// nothing is written to the error log.
std::string ReadSkinText();
// The root of data/UI/Lumvex.xml; a missing file, one that decodes to nothing
// and one that does not parse are written to the error log.
XmlNode LoadLayoutDocument();
void InitGlobals();
void InitFormTable();
void ReleaseHall();
void GetHallId();
int64_t GetRemarkSeq();
void LoadServerList();
std::string GetMyDocumentsPath();
void WriteGamePath();
// Removes the temporary files that INI writes of an earlier run left when it
// was killed mid-write (program, ini/ and user/ folders and the documents
// folder's Pellora/), those older than `started`; one log line names them.
void RemoveWriteLeftovers(std::time_t started);

// When set, the start procedure notes here each step of its shutdown (tests).
extern std::vector<std::string>* pShutdownRecord;
