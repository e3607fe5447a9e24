#pragma once
// Writing a file so that it takes the place of the file at its path whole or
// not at all, alone or as one of a pair (a replay's start state and data
// file). The bytes go to a new file in the same folder, under a name of the
// target's own (IsReplacementFileName); finishing flushes them to the disk
// and closes the file, checking each step, and only then does a rename put
// the new file where the target was. Whatever fails on the way leaves the
// target as it was and removes the new file.
//
// What a crash (or a power cut) leaves, by the stage it comes in; the names
// are ".<target>.<check>.<kind>-<six letters or digits>", kind "saving"
// for a new file, "before" for an earlier file a pair moved aside,
// "paired" for the record of a pair save under way:
//
//   one file
//     writing, finished    the target as it was, and the new file beside
//                          it, which the next save of that name removes
//     installed            the new file at the target
//   a pair (first = start state, last = data file, which lists the replay)
//     P0 finished          both targets as they were; the new files, which
//                          the next save of each name removes
//     P1 recorded          as P0, and the record naming the four files
//     P2 last aside        the last's earlier file under its "before" name,
//                          the last's target missing (the replay unlisted)
//     P3 first aside       both earlier files under "before" names
//     P4 first installed   the new first file at its target
//     P5 last installed    the new pair whole; the earlier files aside
//     P6 settled           the new pair; asides and the record removed
//   The record names the pair's targets and new files by their names in
//   its own folder, with the identity (device and inode) of each new file
//   and of the file each target held when it was made. It is written whole
//   under a new file's name and only then renamed to its own.
//
//   A record left by a dead save (P1 to P5) is settled, under the folder's
//   lock, by the next save of any name of the folder, by the install of a
//   single file of either name, and by SettleDeadPairs (the game's listing
//   of its saves). Its stage is read from proofs: where the files of the
//   identities it holds are. Up to P4 the installed new file goes back to
//   its new name and both earlier files back to their targets, so the
//   earlier pair is whole again; at P5 the earlier files are removed. A
//   live save that fails at any stage undoes its steps through the same
//   stages, backwards. Nothing moved aside is ever taken for a dead save's
//   new file.
//
//   A record found in a folder is outside input. It is acted on only when
//   it is a regular file of the user running the program with one link,
//   names files of its own folder by names of their own form, and each
//   file it would move or remove has the identity it holds; otherwise it
//   is left alone, and acts on nothing. A file at a target that is not the
//   dead save's new one (another save completed it since) is never
//   replaced or removed; the earlier file behind it goes instead.
//
//   The folder's lock is the folder's own (its device and inode), whatever
//   path spells it; a thread of the process that holds it takes it again
//   without waiting. A pair save whose lock the system refuses fails.
//
//   The order on the disk: the record is flushed (file and folder) before
//   anything moves, the folder again once both earlier files are aside and
//   before any new one is installed, and once more when the new pair is
//   in place; so after a power cut the stages stand in this order too.
//
// The new file's name carries a check made from the target's whole name, so
// that a replacement knows the files that are its target's own from any
// other, a user's file of a like name included; and the new file is locked
// from its making until it is in place, so that a replacement under way (in
// this process or another) is never taken for a dead one. Only a file that
// passes both is ever removed as left behind.
//
// Replacing whole keeps the target's permissions but, unlike a write in
// place, not the rest: other hard links of the file keep the earlier bytes;
// a file saved by a user who does not own it takes that user as its owner
// and group; and a folder the user may not write refuses the save though
// the file itself may be writable. A target the user may not write is not
// replaced (the folder's permission would let a rename do it; the file's
// does not). A target that is a link: the file it names is replaced,
// whether it is there or not, and the link stays. A target that is a device
// or a pipe has no bytes to keep and is written in place; a folder is
// refused.

#include <cstdio>
#include <string>
#include <string_view>

namespace OS {

// Whether a file name has a form a replacement gives its files:
// "." + a name + "." + a check + ".saving-", ".before-" or ".paired-" + six
// letters or digits. Such a file is never a finished one of its own.
bool IsReplacementFileName(std::string_view name);

// Settles what dead pair saves left in the folder (an engine path): each
// earlier pair whose save died before the new one was whole is put back,
// and the files a finished one moved aside are removed.
void SettleDeadPairs(const std::string& engineFolder);

class FileReplacement {
public:
    // What a pair save that failed leaves of the earlier pair.
    enum class Earlier {
        AsItWas,   // both targets as they were before (or missing as then)
        SetAside,  // under "before" names, put back by the next settling
        Lost,      // not put back, and not there under its "before" name
        None,      // there was none: neither target held a file
    };

    FileReplacement() = default;
    // Discards the new file unless it was installed.
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Settles dead pair saves of the target's name and removes what dead
    // replacements of the target left behind, then makes a new file beside
    // the target (an engine path) and opens it for writing raw bytes; it
    // takes the permissions of the target when there is one. False, with
    // the error kept, when the target may not be written or the file cannot
    // be made. Dead pair saves of the folder the path names are settled
    // before its name is looked up.
    bool Begin(const std::string& enginePath);
    // Begins the two files of a pair, first and last, their names looked
    // up as one: where an entry of either's exact spelling is there, both
    // take their exact spellings; otherwise both take the spelling on the
    // disk of the last's match ignoring case (or the first's, when the
    // last has none), so that the two land under one spelling and a pair
    // of another spelling is left whole. True when both were begun; each
    // keeps its own error.
    static bool BeginTogether(FileReplacement& first, FileReplacement& last, const std::string& engineFirst,
                              const std::string& engineLast);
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

    // Installs two finished files as one, through the stages P1 to P6
    // above: both take their targets' places or neither does. Pairs of one
    // folder are installed one at a time. False, with the error kept by the
    // one that failed, when the new pair is not in place; earlier then says
    // what became of the earlier pair.
    static bool InstallTogether(FileReplacement& first, FileReplacement& last, Earlier& earlier);

    // A write on the stream that failed: errno then, kept as the reason.
    void NoteError(int error);
    // The system's error number of the first failure; 0 when none.
    int GetError() const { return m_error; }

private:
    // The stages of one file; a pair's own stages are InstallTogether's.
    enum class Stage {
        Idle,            // nothing open; nothing of this replacement on disk
        Writing,         // the new file open and locked beside the target
        Finished,        // the new file on the disk, closed, still locked
        Installed,       // at the target; a file installed alone lets its
                         // lock go at once, a pair's member keeps it until
                         // the pair is done (P6) or undone, or until its
                         // failed save leaves it to a settling
        WritingInPlace,  // a device or a pipe, open at the target itself
        FinishedInPlace, // its bytes written; nothing to install
    };
    friend struct PairSave;

    void Fail(int error);
    // Begin's work once the target's native path is known.
    bool BeginAt(const std::string& native);
    // Back to Idle: the stream closed, the new file removed unless it is
    // at the target, the lock let go.
    void Reset();

    Stage m_stage = Stage::Idle;
    std::FILE* m_stream = nullptr;  // Writing, WritingInPlace
    std::string m_target;           // native
    std::string m_folder;           // native; the target's folder
    std::string m_name;             // the target's name in its folder
    std::string m_temporary;        // native; the new file until installed
    int m_lock = -1;                // the new file's lock, Writing to Installed
    int m_error = 0;
};

}  // namespace OS
