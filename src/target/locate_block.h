// Finding the configuration block in the target image and checking that it is
// the layout this program edits.
#pragma once

#include <cstdint>
#include <span>

#include "target/changed_runs.h"
#include "target/config_block.h"

enum class LocateError {
  none,
  no_signature,
  no_end_marker,
  layout_mismatch,  // the end marker is not where the capacity puts it
  wrong_version,
  count_abnormal,   // the count of definitions lies outside 0..capacity
};

struct LocatedBlock {
  LocateError error = LocateError::none;
  ConfigBlock block;
  bool nickname_needed = false;  // the block still holds the default nickname
  ByteRun editable;              // the bytes of its fields, which edits change: up to the end marker
  // For layout_mismatch: where the marker was found and where it belongs.
  std::int64_t marker_found_at = 0;
  std::int64_t marker_expected_at = 0;
};

// Checks, in this order: the signature, the end marker after it, the marker's
// place against the capacity, the version, and the count. The block found
// carries `hook` for a fault of the program.
LocatedBlock locate_block(std::span<std::uint8_t> image, FaultHook hook = {});
