#pragma once
// Writing a file so that it takes the place of the file at its path whole or
// not at all. The bytes go to a new file in the same folder, under a
// temporary name (IsReplacementFileName); finishing flushes them to the disk
// and closes the file, checking each step, and only then does a rename put
// the new file where the target was. Whatever fails on the way leaves the
// target exactly as it was and removes the new file; a process that dies on
// the way leaves the target as it was and its new file behind, which the
// next replacement of the same target removes.
//
// The new file's name carries a check made from the target's whole name, so
// that a replacement knows the files that are its target's own from any
// other, a user's file of a like name included; and the new file is locked
// from its making until it is in place, so that a replacement under way (in
// this process or another) is never taken for a dead one. Only a file that
// passes both is ever removed as left behind.
//
// A target the user may not write is not replaced (the folder's permission
// would let a rename do it; the file's does not). A target that is a link:
// the file it names is replaced, whether it is there or not, and the link
// stays. A target that is a device or a pipe has no bytes to keep and is
// written in place; a folder is refused.

#include <cstdio>
#include <string>
#include <string_view>

namespace OS {

// Whether a file name has the form a replacement gives its new file:
// "." + a name + ".saving-" + six letters or digits. Such a file is never a
// finished one.
bool IsReplacementFileName(std::string_view name);

class FileReplacement {
public:
    FileReplacement() = default;
    // Discards the new file unless it was installed, and puts back a target
    // moved aside.
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Removes what dead replacements of the target left behind, then makes
    // a new file beside the target (an engine path) and opens it for
    // writing raw bytes; it takes the permissions of the target when there
    // is one. False, with the error kept, when the target may not be
    // written or the file cannot be made.
    bool Begin(const std::string& enginePath);
    // The new file's stream, until Finish or Discard.
    std::FILE* GetStream() const { return m_stream; }
    // Flushes the stream, makes the system write the file to the disk and
    // closes it. False, with the new file removed and the error kept, when
    // any of that fails (or an error was noted on the stream).
    bool Finish();
    // Puts the finished file in the target's place and flushes the folder.
    // False, with the new file removed and the error kept, when it cannot.
    bool Install();
    // Closes and removes the new file; the target stays as it was.
    void Discard();

    // Installs two finished files as one: both take their targets' places
    // or neither does. The last one's target, the file that marks the pair
    // as there, is moved aside first and the new one comes last, so the
    // pair never shows a new member beside an old one; when either cannot
    // take its place, what was installed is undone and what was moved aside
    // is put back. Pairs of one folder are installed one at a time. False,
    // with the error kept by the one that failed, when the new pair is not
    // in place; earlierKept then says whether both targets are as they were
    // before (false only when one could not be put back).
    static bool InstallTogether(FileReplacement& first, FileReplacement& last, bool& earlierKept);

    // A write on the stream that failed: errno then, kept as the reason.
    void NoteError(int error);
    // The system's error number of the first failure; 0 when none.
    int GetError() const { return m_error; }

private:
    void Fail(int error);
    // A fresh path of this replacement's own beside the target.
    std::string NewFileBeside() const;
    // Moves the target to a name of this replacement's own, locked, to be
    // put back or removed. A missing target is no failure.
    bool MoveTargetAside();
    // Undoes an install and puts back what was moved aside. True when the
    // target is as it was before.
    bool PutBack();
    // Removes what was moved aside, once the new file is in place.
    void DropAside();

    std::FILE* m_stream = nullptr;
    std::string m_folder;     // native
    std::string m_name;       // the target's name in its folder
    std::string m_target;     // native
    std::string m_temporary;  // native; empty once gone or installed
    std::string m_aside;      // native; the earlier target while moved aside
    int m_lock = -1;          // holds the new file's lock until it is in place or gone
    int m_asideLock = -1;     // holds the lock of what was moved aside
    bool m_finished = false;
    bool m_installed = false;  // in place, until a pair it belongs to is settled
    bool m_inPlace = false;    // a device or a pipe, written directly
    int m_error = 0;
};

}  // namespace OS
