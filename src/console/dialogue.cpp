#include "console/dialogue.h"

#include <algorithm>
#include <iterator>

#include "console/messages.h"
#include "console/shown_name.h"
#include "console/transcoder.h"
#include "shift_jis/codec.h"

namespace {
constexpr int half_width_n = 0xDD;  // ﾝ in Shift_JIS, read as "yes"
// What the Y key gives with an input method on: ｙ, Ｙ, ん and ン.
constexpr int typed_yes[] = {0x8299, 0x8278, 0x82F1, 0x8393};

bool is_yes(int key) {
  if (key == InputStream::end_of_input) return false;
  if (key == half_width_n || to_upper_ascii(key) == 'Y') return true;
  return std::find(std::begin(typed_yes), std::end(typed_yes), key) != std::end(typed_yes);
}
}  // namespace

std::optional<std::string> Dialogue::read_line() {
  if (ended_by_bom_) return std::nullopt;
  for (;;) {
    // A terminal line is converted before it is bounded, so the limit counts
    // Shift_JIS bytes. No character takes more than four bytes for each of its
    // Shift_JIS bytes, so four times the limit holds all that can count.
    std::size_t keep = terminal_.typed_to_sjis ? 4 * line_text_max : line_text_max;
    std::optional<std::string> line = input_.read_line(keep);
    if (!line) return std::nullopt;
    if (script_saved_as_utf8(*line)) {
      to_errors(text::script_has_bom);
      ended_by_bom_ = true;  // as at the end of the input, for every later question too
      return std::nullopt;
    }
    if (terminal_.typed_to_sjis != nullptr) {
      line->erase(std::find(line->begin(), line->end(), '\0'), line->end());
      std::optional<std::string> sjis = terminal_.typed_to_sjis->convert_line(*line, line_text_max);
      if (!sjis) {
        std::string prompt = last_prompt_;
        to_errors(text::not_in_shift_jis);
        to_errors(prompt);
        continue;
      }
      line = std::move(sjis);
    } else if (typed_as_shift_jis_and_cut(*line)) {
      std::string prompt = last_prompt_;
      to_errors(text::not_in_shift_jis);
      to_errors(prompt);
      continue;
    }
    line->erase(std::find(line->begin(), line->end(), '\0'), line->end());  // a loop: no memchr to bind
    if (line->size() > line_text_max) line->resize(line_text_max);
    return line;
  }
}

// At a Shift_JIS terminal the typed bytes are kept as they are, but a line
// that ends after a lead byte (up to its first NUL) holds half a character,
// which no field can store. A line as long as the buffer may be longer than
// what was kept, so its last byte is cut as the buffer cuts any line.
bool Dialogue::typed_as_shift_jis_and_cut(std::string_view line) const {
  if (terminal_.keys == nullptr || terminal_.typed_to_sjis != nullptr) return false;
  if (line.size() >= line_text_max) return false;
  return shift_jis::ends_inside_a_character(line.substr(0, line.find('\0')));
}

// A script (standard input that is no terminal) whose first line begins
// with a UTF-8 BOM was saved as UTF-8, as Notepad does: taken as bytes, its
// first command would be the BOM's, and its texts would not be Shift_JIS.
bool Dialogue::script_saved_as_utf8(std::string_view line) {
  bool first = !read_a_line_;
  read_a_line_ = true;
  return first && terminal_.keys == nullptr && line.starts_with("\xEF\xBB\xBF");
}

int Dialogue::read_answer() {
  if (ended_by_bom_) return InputStream::end_of_input;
  if (terminal_.keys != nullptr) return terminal_.keys->read_key();
  return input_.next_byte();
}

bool Dialogue::ask_yes_no() {
  bool yes = is_yes(read_answer());
  to_errors(yes ? text::yes_echo : text::no_echo);
  return yes;
}

void Dialogue::remember_prompt(std::string_view text) {
  std::size_t newline = text.rfind('\n');
  if (newline == std::string_view::npos) {
    last_prompt_ += text;
  } else {
    last_prompt_.assign(text.substr(newline + 1));
  }
}

void Dialogue::to_errors(std::string_view text) {
  remember_prompt(text);
  errors_.print(text);
}

void Dialogue::to_errors_ending_in(std::string_view line, const ShownName& name) {
  std::size_t tail = name.shift_jis.size() + 1;
  if (line.size() < tail || line.substr(line.size() - tail) != name.shift_jis + "\n") return to_errors(line);
  to_errors(line.substr(0, line.size() - tail));
  errors_.print_name(name.shift_jis, name_in_its_encoding(name.name, false));
  to_errors("\n");
}

void Dialogue::to_output(std::string_view text) { output_.print(text); }

FaultHook Dialogue::flush_before_fault() {
  return {[](void* context) {
            auto* dialogue = static_cast<Dialogue*>(context);
            dialogue->output_.flush();
            dialogue->errors_.flush();
          },
          this};
}
