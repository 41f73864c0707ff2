#include "target/replacement.h"

#include <utility>
#include <vector>

#include "target/changed_runs.h"

namespace {

// One save: the target, and the sibling when the save goes through one.
class Replacement final : public FileReplacement {
 public:
  Replacement(std::unique_ptr<SaveTarget> target, std::unique_ptr<Sibling> sibling)
      : target_(std::move(target)), sibling_(std::move(sibling)) {}

  bool write(const std::uint8_t* bytes, std::size_t count) override {
    bool written = sibling_ ? sibling_->write(bytes, count) : write_changes(bytes, count);
    offset_ += count;
    return written;
  }

  bool commit() override { return sibling_ ? sibling_->commit() : target_->flush(); }

  std::optional<FileStamp> stamp_after_failure() const override {
    if (sibling_) return sibling_->stamp_in_place();
    if (written_in_place_) return target_->stamp();
    return std::nullopt;
  }

 private:
  // In place, only the bytes that differ from what the file holds are
  // written. A file we may not read is written whole.
  bool write_changes(const std::uint8_t* bytes, std::size_t count) {
    on_disk_.resize(count);
    if (!target_->read_at(on_disk_.data(), count, offset_)) on_disk_.clear();
    for (ByteRun run : changed_runs({bytes, count}, on_disk_)) {
      written_in_place_ = true;
      if (!target_->write_at(bytes + run.start, run.length, offset_ + run.start)) return false;
    }
    return true;
  }

  // First member: whatever the target holds back stays held until the
  // sibling, declared after it, is gone.
  std::unique_ptr<SaveTarget> target_;
  std::unique_ptr<Sibling> sibling_;  // null: a rewrite in place
  std::uint64_t offset_ = 0;
  std::vector<std::uint8_t> on_disk_;  // the piece of the file a rewrite in place goes over
  bool written_in_place_ = false;
};

}  // namespace

ReplacementStart begin_replacement(FileSystem& files, const TargetPlace& place, const FileStamp& expected) {
  SaveTargetStart opened = files.open_for_saving(place, expected);
  if (!opened.target) return {nullptr, opened.refusal};
  std::unique_ptr<Sibling> sibling;
  if (opened.target->replaceable()) {
    SiblingStart start = opened.target->make_sibling();
    if (start.outcome == SiblingOutcome::failed) return {nullptr, ReplaceRefusal::failed};
    sibling = std::move(start.sibling);
  }
  return {std::make_unique<Replacement>(std::move(opened.target), std::move(sibling))};
}
