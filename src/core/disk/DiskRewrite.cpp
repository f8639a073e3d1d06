#include "core/disk/DiskRewrite.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <thread>

namespace mivola::disk {

namespace {

// The old file as it reads after the patches: what a patched rewrite will
// hold, so that it can be checked before anything is written.
class PatchedSource final : public io::ByteSource {
public:
    PatchedSource(const io::ByteSource& base, std::span<const Patch> patches)
        : base_(base), patches_(patches) {}
    std::int64_t size() const override { return base_.size(); }
    std::int64_t readAt(std::int64_t offset, std::span<std::uint8_t> out) const override {
        std::int64_t n = base_.readAt(offset, out);
        if (n <= 0) return n;
        const std::int64_t end = offset + n;
        for (const auto& p : patches_) {
            const std::int64_t from = std::max(offset, p.offset);
            const std::int64_t to = std::min(end, p.offset + static_cast<std::int64_t>(p.bytes.size()));
            if (from >= to) continue;
            std::copy(p.bytes.begin() + (from - p.offset), p.bytes.begin() + (to - p.offset),
                      out.begin() + (from - offset));
        }
        return n;
    }

private:
    const io::ByteSource& base_;
    std::span<const Patch> patches_;
};

// The old file's blocks are freed when its last descriptor closes, after
// the rename took its name: on ext4 that costs tens of milliseconds for a
// few hundred megabytes, a tenth of a whole copy, which nobody needs to
// wait for. A process that ends first leaves the same work to the kernel.
void closeInBackground(int fd) {
    if (fd < 0) return;
    try {
        std::thread([fd] { ::close(fd); }).detach();
    } catch (const std::system_error&) {
        ::close(fd);
    }
}

// The steps after begin: the kept bytes of the old file, the pieces in
// order, the final length, the commit. name is the target as the caller
// gave it, for the messages of failed copies.
RewriteOutcome fill(ReplaceFile& out, const std::string& name, const io::FileSource* old,
                    const NewFile& plan) {
    RewriteOutcome res;
    auto fail = [&](RewriteStep step) {
        res.failed = step;
        return res;
    };
    if (old && !out.cloneFrom(*old, plan.keepOld, res.error)) return fail(RewriteStep::Write);
    for (const auto& p : plan.pieces) {
        if (!p.from) {
            if (!out.write(p.at, p.bytes, res.error)) return fail(RewriteStep::Write);
            continue;
        }
        switch (
            copyRange(*p.from, p.fromOffset, out.fd(), p.at, p.length, res.error, name, out.writeback())) {
            case ReadOutcome::Ok:
                break;
            case ReadOutcome::PastEnd:
                return fail(RewriteStep::SourceEnded);
            case ReadOutcome::Error:
                return fail(RewriteStep::Read);
            case ReadOutcome::WriteError:
                return fail(RewriteStep::Write);
        }
        if (plan.onCopied) plan.onCopied(p.length);
    }
    if (plan.length >= 0 && !out.truncate(plan.length, res.error)) return fail(RewriteStep::Write);
    // The rename keeps the inode, so this is the file the next reader finds.
    if (!snapshotOf(out.fd(), res.after, res.error)) return fail(RewriteStep::Write);
    auto c = out.commit();
    res.replaced = c.replaced;
    if (!c.ok) {
        res.commitStep = c.failedStep;
        res.error = c.error;
        return fail(RewriteStep::Commit);
    }
    return res;
}

}  // namespace

void NewFile::writeEntries(std::int64_t at, std::span<const TrackEntry> entries) {
    for (const auto& e : entries) {
        write(at, e.raw);
        at += static_cast<std::int64_t>(kEntrySize);
    }
}

Gate checkWhole(const io::ByteSource& src, Violation& problem, SysError& err) {
    VerifyResult v = verifyDisk(src);
    if (!v.opened) {
        err = v.error;
        return Gate::ReadError;
    }
    if (v.violations.empty()) return Gate::Sound;
    problem = v.violations.front();
    return Gate::Damaged;
}

LockStatus lockForWrite(const std::string& diskPath, const DiskLock* held, DiskLock& own, SysError& err) {
    if (held) {
        if (held->covers(diskPath)) return LockStatus::Ok;
        err = SysError::fromErrno(EINVAL, "write " + diskPath + " (the lock held is not this disk's)");
        return LockStatus::IoError;
    }
    LockResult r = DiskLock::acquire(diskPath, kDefaultLockWait);
    if (r.ok()) {
        own = std::move(r.lock);
    } else {
        err = r.error;
    }
    return r.status;
}

LockStatus DiskRewrite::lock(const DiskLock* held, SysError& err) {
    return lockForWrite(path_, held, lock_, err);
}

int DiskRewrite::open(SysError& err) {
    int e = old_.open(path_);
    if (e != 0) {
        err = SysError::fromErrno(e, "open " + path_);
        return e;
    }
    if (!snapshotOf(old_.fd(), snapshot_, err)) return err.number != 0 ? err.number : EIO;
    return 0;
}

Difference DiskRewrite::differsFrom(const DiskSnapshot* expected) const {
    return expected ? compareSnapshots(*expected, snapshot_) : Difference::None;
}

Gate DiskRewrite::checkPatched(std::span<const Patch> patches, Violation& problem, SysError& err) const {
    return checkWhole(PatchedSource(old_, patches), problem, err);
}

RewriteOutcome DiskRewrite::replace(const NewFile& plan) {
    ReplaceFile out;
    RewriteOutcome res;
    if (!out.begin(path_, Durability::Flush, LinkPolicy::Follow, res.error)) {
        res.failed = RewriteStep::Begin;
        return res;
    }
    res = fill(out, path_, &old_, plan);
    if (res.replaced) closeInBackground(old_.release());
    return res;
}

RewriteOutcome DiskRewrite::replaceWithPatches(std::span<const Patch> patches) {
    NewFile plan;
    plan.keepOld = old_.size();
    for (const auto& p : patches) plan.write(p.offset, p.bytes);
    return replace(plan);
}

RewriteOutcome writeNewFile(const std::string& target, Durability durability, LinkPolicy links,
                            const NewFile& plan) {
    ReplaceFile out;
    RewriteOutcome res;
    if (!out.begin(target, durability, links, res.error)) {
        res.failed = RewriteStep::Begin;
        return res;
    }
    return fill(out, target, nullptr, plan);
}

}  // namespace mivola::disk
