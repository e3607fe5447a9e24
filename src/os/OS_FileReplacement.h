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
// A target that is a link: the file it names is replaced, the link stays. A
// target that is a device or a pipe has no bytes to keep and is written in
// place; a folder is refused.

#include <cstdio>
#include <string>
#include <string_view>

namespace OS {

// Whether a file name is one a replacement gives its new file:
// "." + (the first 200 bytes of) the target's name + ".saving-" + six
// letters or digits. Such a file is never a finished one.
bool IsReplacementFileName(std::string_view name);

class FileReplacement {
public:
    FileReplacement() = default;
    // Discards the new file unless it was installed.
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Removes what earlier replacements of the target left behind, then
    // makes a new file beside the target (an engine path) and opens it for
    // writing raw bytes; it takes the permissions of the target when there
    // is one. False, with the error kept, when the file cannot be made.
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
    // Removes the target, so that a set of files whose last member marks the
    // set never shows a new member beside an old one. A missing target is
    // no failure.
    bool RemoveTarget();
    // Closes and removes the new file; the target stays as it was.
    void Discard();

    // A write on the stream that failed: errno then, kept as the reason.
    void NoteError(int error);
    // The system's error number of the first failure; 0 when none.
    int GetError() const { return m_error; }

private:
    void Fail(int error);

    std::FILE* m_stream = nullptr;
    std::string m_folder;     // native
    std::string m_target;     // native
    std::string m_temporary;  // native; empty once gone or installed
    bool m_finished = false;
    bool m_inPlace = false;  // a device or a pipe, written directly
    int m_error = 0;
};

}  // namespace OS
