#include "target/replacement.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "target/changed_runs.h"

namespace {

// The first and the last byte where `wanted` and `present` differ, as a run;
// all of `wanted` when `present` is empty (the file could not be read).
ByteRun changed_span(std::span<const std::uint8_t> wanted, std::span<const std::uint8_t> present) {
  std::vector<ByteRun> runs = changed_runs(wanted, present);
  if (runs.empty()) return {};
  return {runs.front().start, runs.back().start + runs.back().length - runs.front().start};
}

// One save: the target, and the sibling when the save goes through one.
class Replacement final : public FileReplacement {
 public:
  Replacement(std::unique_ptr<SaveTarget> target, std::unique_ptr<Sibling> sibling)
      : target_(std::move(target)), sibling_(std::move(sibling)) {}

  bool write(const std::uint8_t* bytes, std::size_t count) override {
    image_.insert(image_.end(), bytes, bytes + count);
    return !sibling_ || sibling_->write(bytes, count);
  }

  bool commit() override {
    if (!sibling_) return rewrite_in_place();
    switch (sibling_->commit()) {
      case CommitOutcome::done:
        return true;
      case CommitOutcome::failed:
        return false;
      case CommitOutcome::rewrite_in_place:
        break;
    }
    sibling_.reset();  // removed before the file is touched
    return rewrite_in_place();
  }

  std::optional<FileState> state_after_failure() const override {
    if (sibling_) {
      std::optional<FileStamp> stamp = sibling_->stamp_in_place();
      if (!stamp) return std::nullopt;
      return FileState{*stamp, image_};
    }
    if (!written_in_place_) return std::nullopt;
    std::optional<FileStamp> stamp = target_->stamp();
    std::vector<std::uint8_t> now(image_.size());
    if (!stamp || !target_->read_at(now.data(), now.size(), 0)) return std::nullopt;
    return FileState{*stamp, std::move(now)};
  }

 private:
  // In place, one write goes from the first byte that differs from what the
  // file holds to the last: the changes all lie in the block, which is small.
  // A file we may not read is written whole. The write must fit the host's
  // size limit before it starts, and a write that fails part-way puts the
  // old bytes back where it can.
  bool rewrite_in_place() {
    std::vector<std::uint8_t> on_disk(image_.size());
    if (!target_->read_at(on_disk.data(), on_disk.size(), 0)) on_disk.clear();
    ByteRun span = changed_span(image_, on_disk);
    if (span.length > 0) {
      if (!target_->fits_size_limit(span.start + span.length) || !target_->can_keep_privileges()) return false;
      written_in_place_ = true;
      if (!target_->write_at(image_.data() + span.start, span.length, span.start)) {
        if (!on_disk.empty()) target_->write_at(on_disk.data() + span.start, span.length, span.start);
        target_->restore_privileges();
        return false;
      }
      if (!target_->restore_privileges()) return false;
    }
    return target_->flush();
  }

  // First member: whatever the target holds back stays held until the
  // sibling, declared after it, is gone.
  std::unique_ptr<SaveTarget> target_;
  std::unique_ptr<Sibling> sibling_;  // null: a rewrite in place
  std::vector<std::uint8_t> image_;   // all that was written
  bool written_in_place_ = false;
};

// True when the file holds `expected`, as far as it can be read: a file
// opened only for writing cannot show its bytes, and its stamp alone speaks.
bool holds(SaveTarget& target, std::span<const std::uint8_t> expected) {
  if (!target.readable()) return true;
  std::vector<std::uint8_t> bytes(expected.size());
  return target.read_at(bytes.data(), bytes.size(), 0) && std::equal(bytes.begin(), bytes.end(), expected.begin());
}

}  // namespace

ReplacementStart begin_replacement(FileSystem& files, const TargetPlace& place, const FileStamp& expected,
                                   std::span<const std::uint8_t> expected_bytes) {
  SaveTargetStart opened = files.open_for_saving(place, expected);
  if (!opened.target) return {nullptr, opened.refusal};
  // Another writer may keep the size and the times; the bytes tell. A file
  // made anew holds nothing yet.
  if (!opened.target->created() && !holds(*opened.target, expected_bytes)) {
    return {nullptr, ReplaceRefusal::changed};
  }
  std::unique_ptr<Sibling> sibling;
  if (opened.target->replaceable()) {
    SiblingStart start = opened.target->make_sibling();
    if (start.outcome == SiblingOutcome::failed) return {nullptr, ReplaceRefusal::failed};
    sibling = std::move(start.sibling);
  }
  return {std::make_unique<Replacement>(std::move(opened.target), std::move(sibling))};
}
