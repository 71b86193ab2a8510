// Writing a file all or nothing: every output of the library and the program goes through here.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace vq {

class TStream;

// Whether read-only targets are replaced (a program's --force); off by default, as for cp.
void SetReplaceReadOnlyFiles(bool AReplace);
// Whether Commit waits until the bytes and the new name are on the disk (the default). A batch
// of many files that checks each by its hash when it resumes turns it off and syncs once.
void SetDurableCommits(bool ADurable);

// Writes to a new temporary file in the target's folder and renames it over the target on
// Commit, so a reader sees the old file or the complete new one, never a part. Until Commit
// succeeds the target is untouched; the temporary file goes when writing, Commit or the writer's
// life ends without success, and also when the program ends early (it is in the exit-cleanup
// table, which program exit and the handlers of InstallExitCleanupHandlers clear).
//
//     TAtomicFileWriter out(fileName);
//     storage.SaveToStream(out.Stream());
//     out.Commit();
//
// A symbolic link is followed: the file it names is replaced and the link stays. A target that
// exists but is no regular file (a terminal, a pipe, /dev/null) cannot be replaced by renaming
// and is written in place, its errors raised as for any other; a pipe that no program reads is
// refused rather than waited for. A folder is refused, and so is a file we may not write to (its
// owner made it read-only) unless SetReplaceReadOnlyFiles(true) was called. The rename gives the
// target a new inode: hard links to the old file keep the old contents.
class TAtomicFileWriter {
public:
    // Creates the temporary file; raises EFCreateError naming the target when it cannot.
    explicit TAtomicFileWriter(const std::string& AFileName);
    // Without a successful Commit the temporary file is removed and the target stays as it was.
    ~TAtomicFileWriter();
    TAtomicFileWriter(const TAtomicFileWriter&) = delete;
    TAtomicFileWriter& operator=(const TAtomicFileWriter&) = delete;

    // The stream to write into (it may also seek and read back what was written). A failed
    // write raises EWriteError naming the target and the system's reason.
    TStream& Stream();
    // Makes the written bytes durable and puts them in the target's place. Raises EWriteError
    // or EFCreateError on failure, and then the temporary file is gone and the target unchanged.
    void Commit();
    // Makes the written bytes durable and frees the file handle now, so that a writer of many
    // files need not hold a handle for each until it commits them; Commit then only puts the
    // file in place. Failures raise and discard as Commit does.
    void Close();
    // Drops what was written now instead of at the writer's end.
    void Discard();

    // The name given to the constructor.
    const std::string& FileName() const { return FFileName; }
    // The temporary file's name; empty once committed or discarded, and for in-place targets.
    const std::string& TempFileName() const { return FTempName; }

private:
    class TWriteStream;
    std::string FFileName;
    std::string FTargetName; // the file finally replaced: the link's destination for a link
    std::string FTempName;
    std::unique_ptr<TWriteStream> FStream;
    bool FClosed = false; // closed and not yet committed or discarded
};

// The whole content at once, through a TAtomicFileWriter.
void WriteFileAtomically(const std::string& AFileName, std::string_view ABytes);

} // namespace vq
