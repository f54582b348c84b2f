/*
 * Puts a layer between the engine and the real file system that logs operations and spoils chosen
 * ones. Calls on paths and on open files both go through one shared Plan, which runs the test's
 * action, logs the call, counts it against each fault and answers what is to go wrong. Operations
 * that move no data turn that answer into a status, while reads and writes act it out on their
 * bytes. The real operation follows only if the plan lets it, except that a close is always
 * carried out.
 */
#include "support/faulty_file_system.h"

#include <algorithm>
#include <utility>

#include "platform/path.h"
#include "support/child_process.h"

namespace ko::test {
namespace {

// No operation matches all of them, and an empty file matches every name, because an empty string
// is found in any other.
bool IsAmong(const FileCall& call, std::optional<FileOperation> operation,
             const std::string& file) {
  return (!operation || call.operation == *operation) && call.name.find(file) != std::string::npos;
}

// Keeps an effect from counting operations it cannot spoil: a full disk concerns writes and
// closes, and a short or garbled transfer concerns reads and writes.
bool AppliesTo(FaultEffect effect, FileOperation operation) {
  if (effect == FaultEffect::kFail || effect == FaultEffect::kKill) return true;
  const bool full_disk = effect == FaultEffect::kFullDisk;
  return operation == FileOperation::kWrite ||
         operation == (full_disk ? FileOperation::kClose : FileOperation::kRead);
}

}  // namespace

struct FaultyFileSystem::Plan {
  struct ArmedFault {
    Fault fault;
    int matches = 0;
  };

  // Logs the call, and answers what is to go wrong with it.
  std::optional<FaultEffect> Meet(const FileCall& call) {
    // The action's own file operations come back here while it runs. Leaving at once keeps them
    // out of the log and the counts, and stops the action from calling itself without end.
    if (acting) return std::nullopt;
    if (before_each_call) {
      acting = true;
      // Runs before the faults are looked at, so a fault that the action injects can strike this
      // very call.
      before_each_call(call);
      acting = false;
    }
    calls.push_back(call);

    std::optional<FaultEffect> effect;
    for (auto& [fault, matches] : faults) {
      if (!IsAmong(call, fault.operation, fault.file)) continue;
      if (!AppliesTo(fault.effect, call.operation)) continue;
      ++matches;
      // With at 3 and times 2, the third and fourth matches are struck. Subtracting avoids the
      // overflow that at + times would cause with kLasting. Every fault keeps counting even when
      // another one strikes, and the last one injected wins.
      if (matches >= fault.at && matches - fault.at < fault.times) effect = fault.effect;
    }
    if (effect == FaultEffect::kKill) KillThisProcess();
    if (effect) ++strikes;
    return effect;
  }

  // For operations without data. Of the effects, only kFail and, on a close, kFullDisk can arrive
  // here as an answer; kKill does not return from Meet.
  PlatformStatus Admit(const FileCall& call) {
    const std::optional<FaultEffect> effect = Meet(call);
    if (effect == FaultEffect::kFullDisk) return PlatformStatus::kNoSpace;
    return effect ? PlatformStatus::kFileFailure : PlatformStatus::kOk;
  }

  std::vector<ArmedFault> faults;
  std::vector<FileCall> calls;
  int strikes = 0;
  std::function<void(const FileCall&)> before_each_call;
  bool acting = false;
};

// Shares ownership of the plan, so a file still open after the FaultyFileSystem is gone has a
// valid one to ask.
class FaultyFileSystem::FaultyFile final : public SystemFile {
 public:
  FaultyFile(std::shared_ptr<Plan> plan, std::string_view name, std::unique_ptr<SystemFile> real)
      : plan_(std::move(plan)), name_(name), real_(std::move(real)) {}

  bool IsWritable() const override { return real_->IsWritable(); }
  std::optional<FileIdentity> Identity() const override { return real_->Identity(); }

  PlatformResult<size_t> Read(uint64_t offset, MutableByteView buffer) override {
    const auto effect = plan_->Meet({FileOperation::kRead, name_, offset, buffer.size()});
    if (effect == FaultEffect::kFail) return PlatformStatus::kFileFailure;
    // The log keeps the size that was asked for. A read of 9 bytes is cut to 4, and one of a
    // single byte to none.
    if (effect == FaultEffect::kShortTransfer) buffer = buffer.first(buffer.size() / 2);
    KO_ASSIGN_OR_RETURN(const size_t count, real_->Read(offset, buffer));
    // Flips the last byte that really arrived, not the last of the buffer. A read that got nothing
    // has none to spoil.
    if (effect == FaultEffect::kGarble && count > 0) buffer[count - 1] ^= 0xFF;
    return count;
  }

  PlatformResult<size_t> Write(uint64_t offset, ByteView data) override {
    const auto effect = plan_->Meet({FileOperation::kWrite, name_, offset, data.size()});
    if (!effect) return real_->Write(offset, data);
    if (effect == FaultEffect::kFail) return PlatformStatus::kFileFailure;

    // The caller's bytes are read-only and must stay intact for a retry, so the damage is done to
    // a copy.
    Bytes spoilt = ToBytes(data);
    if (effect == FaultEffect::kShortTransfer) spoilt.resize(data.size() / 2);
    if (effect == FaultEffect::kGarble && !spoilt.empty()) spoilt.back() ^= 0xFF;
    if (effect == FaultEffect::kFullDisk) {
      KO_ASSIGN_OR_RETURN(const uint64_t end, real_->Size());
      // Room is what the file already holds from the offset on. With an end of 100, 30 bytes at 90
      // shrink to 10, and at 120 to none, where min keeps the subtraction from wrapping. A write
      // wholly inside the file goes through in full, yet counts as a strike.
      const uint64_t room = end - std::min(offset, end);
      if (room < data.size()) spoilt.resize(static_cast<size_t>(room));
    }
    return real_->Write(offset, spoilt);
  }

  PlatformResult<uint64_t> Size() override {
    KO_RETURN_IF_ERROR(plan_->Admit({FileOperation::kInspect, name_}));
    return real_->Size();
  }

  PlatformStatus Resize(uint64_t size) override {
    KO_RETURN_IF_ERROR(plan_->Admit({FileOperation::kResize, name_, 0, size}));
    return real_->Resize(size);
  }

  PlatformStatus Sync() override {
    KO_RETURN_IF_ERROR(plan_->Admit({FileOperation::kSync, name_}));
    return real_->Sync();
  }

  PlatformStatus TryLock(uint64_t offset, uint64_t length, LockKind kind) override {
    // Locks from this offset on hold the open mode, so they go straight to the real file, unlogged
    // and never struck.
    if (offset < kOpenMarkersOffset) {
      KO_RETURN_IF_ERROR(plan_->Admit({FileOperation::kLock, name_, offset, length}));
    }
    return real_->TryLock(offset, length, kind);
  }

  PlatformStatus Unlock(uint64_t offset, uint64_t length) override {
    KO_RETURN_IF_ERROR(plan_->Admit({FileOperation::kUnlock, name_, offset, length}));
    return real_->Unlock(offset, length);
  }

  PlatformStatus Close() override {
    const PlatformStatus admitted = plan_->Admit({FileOperation::kClose, name_});
    // The real file is closed even when a fault struck, so no handle leaks; the injected failure
    // is reported first.
    return FirstFailure(admitted, real_->Close());
  }

 private:
  std::shared_ptr<Plan> plan_;
  std::string name_;
  std::unique_ptr<SystemFile> real_;
};

FaultyFileSystem::FaultyFileSystem()
    : plan_(std::make_shared<Plan>()), real_(ReplaceFileSystem(*this)) {}

// Emptying the shared plan drops the faults and the test's action, so files that are still open
// work normally from here on.
FaultyFileSystem::~FaultyFileSystem() {
  *plan_ = {};
  ReplaceFileSystem(real_);
}

void FaultyFileSystem::Inject(Fault fault) { plan_->faults.push_back({std::move(fault)}); }

// The action set by BeforeEachCall stays in place.
void FaultyFileSystem::Reset() {
  plan_->faults.clear();
  plan_->calls.clear();
  plan_->strikes = 0;
}

int FaultyFileSystem::strikes() const { return plan_->strikes; }

const std::vector<FileCall>& FaultyFileSystem::calls() const { return plan_->calls; }

int FaultyFileSystem::Count(std::optional<FileOperation> operation, const std::string& file) const {
  const auto is_wanted = [&](const FileCall& call) { return IsAmong(call, operation, file); };
  return static_cast<int>(std::count_if(calls().begin(), calls().end(), is_wanted));
}

void FaultyFileSystem::BeforeEachCall(std::function<void(const FileCall&)> action) {
  plan_->before_each_call = std::move(action);
}

// Only the last name of the path is logged and matched, so a fault cannot tell apart files of the
// same name in different directories.
PlatformStatus FaultyFileSystem::Admit(FileOperation operation, const std::string& path) {
  return plan_->Admit({operation, std::string(LastName(path))});
}

PlatformResult<std::unique_ptr<SystemFile>> FaultyFileSystem::Open(const std::string& path,
                                                                   const OpenRequest& request) {
  // Asked before the real open, so a struck call creates nothing.
  KO_RETURN_IF_ERROR(Admit(FileOperation::kOpen, path));
  KO_ASSIGN_OR_RETURN(auto file, real_.Open(path, request));
  return std::make_unique<FaultyFile>(plan_, LastName(path), std::move(file));
}

PlatformResult<FileFacts> FaultyFileSystem::Inspect(const std::string& path) {
  KO_RETURN_IF_ERROR(Admit(FileOperation::kInspect, path));
  return real_.Inspect(path);
}

PlatformStatus FaultyFileSystem::MakeWritable(const std::string& path) {
  KO_RETURN_IF_ERROR(Admit(FileOperation::kOther, path));
  return real_.MakeWritable(path);
}

PlatformStatus FaultyFileSystem::Remove(const std::string& path) {
  KO_RETURN_IF_ERROR(Admit(FileOperation::kRemove, path));
  return real_.Remove(path);
}

PlatformStatus FaultyFileSystem::MakeDirectory(const std::string& path, Audience audience) {
  KO_RETURN_IF_ERROR(Admit(FileOperation::kOther, path));
  return real_.MakeDirectory(path, audience);
}

PlatformStatus FaultyFileSystem::DeleteDirectory(const std::string& path) {
  KO_RETURN_IF_ERROR(Admit(FileOperation::kRemove, path));
  return real_.DeleteDirectory(path);
}

PlatformResult<std::vector<std::string>> FaultyFileSystem::ListDirectory(const std::string& path) {
  KO_RETURN_IF_ERROR(Admit(FileOperation::kOther, path));
  return real_.ListDirectory(path);
}

// Counts as an inspection, which kFullDisk does not touch: the real free space is still reported
// while writes run out of room.
PlatformResult<uint64_t> FaultyFileSystem::FreeSpace(const std::string& path) {
  KO_RETURN_IF_ERROR(Admit(FileOperation::kInspect, path));
  return real_.FreeSpace(path);
}

}  // namespace ko::test
