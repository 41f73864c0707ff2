// Writes seed inputs for the fuzzers: images from the target builder,
// scripts that walk through every command, and list texts dumped from those
// images in both encodings.
// Usage: make-fuzz-seeds IMAGE_DIR SCRIPT_DIR LIST_TEXT_DIR
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/target_builder.h"
#include "console/shift_jis_transcoders.h"
#include "list_text/dump.h"

namespace {
bool write(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && ok;
}

std::string image(TargetSpec spec) {
  BuiltTarget target = build_target(spec);
  return std::string(target.bytes.begin(), target.bytes.end());
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s IMAGE_DIR SCRIPT_DIR LIST_TEXT_DIR\n", argv[0]);
    return 2;
  }
  std::vector<std::pair<std::string, TargetSpec>> images;
  images.emplace_back("sample", sample_spec());
  TargetSpec small;
  small.leading_bytes = 64;
  small.capacity = 2;
  small.trailing_bytes = 0;
  small.definitions = {{"A", "B"}};
  images.emplace_back("small-marker-at-end", small);
  TargetSpec empty = small;
  empty.capacity = 0;
  empty.definitions.clear();
  images.emplace_back("capacity-0", empty);
  TargetSpec full = small;
  full.definitions = {{"A", "B"}, {"C", "D"}};
  images.emplace_back("full", full);
  TargetSpec damaged = small;
  damaged.slot_filler = 'Z';
  damaged.count = 2;
  images.emplace_back("fields-without-nul", damaged);
  bool ok = true;
  for (const auto& [name, spec] : images) ok &= write(std::string(argv[1]) + "/" + name, image(spec));
  const char* scripts[][2] = {
      {"help-quit", "?\nq\nY"},
      {"list", "TARO\nYl\nl2\nl-1\n"},
      {"insert", "\ni0\nNAME\nFILE\nYi3\n\n\nNe\nY"},
      {"delete", "\nd0\nYd9\nq\nn"},
      {"overwrite", "\no1\nX\nY\nYe\nN"},
      {"nickname", "ABCDEFGHI\nABC\nYn\n\n"},
      {"long-line", "\nl0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890\n"},
      {"crlf-ctrl-z", "\r\n?\r\nl\r\n\x1aq\nY"},
  };
  for (const auto& script : scripts) ok &= write(std::string(argv[2]) + "/" + script[0], script[1]);
  CharacterCodec codec;
  for (const auto& [name, spec] : images) {
    DefinitionList list{spec.nickname, {}};
    for (const auto& definition : spec.definitions) list.definitions.push_back({definition.conference_name, definition.file_name});
    for (TextEncoding encoding : {TextEncoding::utf8, TextEncoding::shift_jis}) {
      std::string suffix = encoding == TextEncoding::utf8 ? "-utf8" : "-sjis";
      ok &= write(std::string(argv[3]) + "/" + name + suffix, dump_list(list, spec.capacity, encoding, codec));
    }
  }
  return ok ? 0 : 1;
}
