// The game-file layer: every data file is opened by its path in the program folder and found
// as a plain file, as a member of an archive or as a file of a loose folder, then read through
// one handle whatever its origin. The game thread and the sound thread use it at the same time.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/fs/files.h"

namespace engine {

enum GameFileKind : uint32_t { kGameFilePlain = 0, kGameFileMember = 1 };

// An open file. A handle belongs to the thread that opened it. The handles of members of one
// archive may share its open file (the game thread and the sound thread among them), so each
// handle keeps its own position and reads at it; nobody moves the file's own position.
struct GameFileHandle {
    uint32_t dwKind = kGameFilePlain;
    std::shared_ptr<platform::HostFile> hFile;  // the plain file, or the archive of the member
    uint32_t dwBase = 0;       // offset of the member's data in the archive; 0 for a plain file
    uint32_t dwSize = 0;       // size of the plain file (low 32 bits) or of the member
    uint32_t dwRequested = 0;  // bytes asked for by the last read
    uint32_t dwRead = 0;       // bytes delivered by the last read
    uint64_t qwPosition = 0;   // where the next read starts in hFile (a member's base included)
};

// The lock around the loose-file index lookup. It exists for the whole life of the process;
// the two calls mark where start-up and shut-down take it up and put it down.
void InitFileLock();
void DeleteFileLock();

// Opens name (the program folder followed by a relative name). Precedence: a plain file at
// exactly that path; else, when an archive listed in archive.ini holds the last name part,
// that archive's member and nothing else; else the member of the default archive (a bare file
// name of the program folder, or null for none); else a file of that name in a loose folder.
// Null when none has it.
GameFileHandle* OpenGameFile(const char* name, const char* default_archive);

// Opens name as a plain file, else as a member of the archive at archive_path (null: plain
// only). A member of size 0 cannot be opened.
GameFileHandle* OpenFileOrMember(const char* name, const char* archive_path);

// Reads dwSize bytes from the current position. A short read (a truncated file) still gives 1
// with dwRead below dwRequested; 0 for a null handle or a failed read. Reads are not bounded
// by the end of a member: callers ask only for bytes that the member holds.
int ReadGameFile(GameFileHandle* h, void* buffer);

// The whole of an open file, from its start, into out (null h: false). False when the read
// fails, delivers fewer bytes than the file's size (a truncated file) or memory runs out.
bool ReadWholeGameFile(GameFileHandle* h, std::vector<uint8_t>* out);

// Reads count bytes from the current position; position is not used (seek first).
int ReadGameFilePart(GameFileHandle* h, void* buffer, uint32_t position, uint32_t count);

// Moves to dwBase + position from the start of the file; returns the new position in the
// underlying file (a member's base included), 0 for a null handle. Every position can be
// taken, so the failure value 0xFFFFFFFF comes back only as the position that it also is.
uint32_t SeekGameFile(GameFileHandle* h, uint32_t position);

uint32_t GetGameFileSize(const GameFileHandle* h);  // h must not be null
// The whole length, past 4 GB too (GetGameFileSize keeps a plain file's low 32 bits only);
// h must not be null.
uint64_t GetGameFileLength(const GameFileHandle* h);
uint32_t GetGameFileReadCount(const GameFileHandle* h);  // dwRead; h must not be null

// 1 once the last read has delivered everything it asked for; 0 for a null or closed handle
// and at once after a short read, which no amount of waiting would complete.
int WaitGameFileRead(GameFileHandle* h);

// Closes the file and frees the handle; h must not be null.
void CloseGameFile(GameFileHandle* h);

// Writes a whole file (replacing it), or adds bytes at the end of a file (creating it when
// missing). Both write through a temporary file and a rename, so a failed write leaves the
// old file as it was, and both make the file's folder when it is missing. 1 on success, 0 on
// failure.
int WriteWholeFile(const char* path, const void* buffer, uint32_t count);
int AppendWholeFile(const char* path, const void* buffer, uint32_t count);

// Start-up's file access in its order: the file lock, the loose folders graph, se, voice and
// bgm, then the archive index from archive.ini. And the reverse at shut-down.
void InitGameFileIndexes();
void DestroyGameFileIndexes();

}  // namespace engine
