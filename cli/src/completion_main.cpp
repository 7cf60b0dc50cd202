// Writes vantorctl's shell completion from the words of --help, at build
// time, so that completion offers exactly the commands, options and fields
// that --help and the manual page describe:
//   vantorctl-completion bash|zsh OUTPUT-FILE
//
// Field names are read from the texts themselves: every "name=" in a
// command's synopsis or description is a field, and "name=a|b|c" in lower
// case also lists its values ("current=A" names a placeholder, not a value).
#include <algorithm>
#include <cctype>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "help_text.h"

namespace {

using namespace vantorctl::help;

// One candidate of a completion, used for options and fields alike. A field comes with an empty
// text and takes_value set, because its value follows the '='.
struct Word {
  std::string name;
  std::string text;                 // what zsh shows beside it
  bool takes_value = false;         // an option followed by its value
  std::vector<std::string> values;  // the values to offer, if they are a fixed set
};

// What the generated scripts need to know about one command. They test takes_file before the
// fields, so a command with both offers file names for a bare word and never its field names.
struct CommandWords {
  std::string name;
  std::string summary;
  std::vector<Word> options;
  std::vector<Word> fields;
  bool takes_file = false;
};

// An empty part in the middle is kept but one at the end is not: "a||b" gives three parts, "a|b|"
// gives two, and an empty text gives none.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  return parts;
}

// "pulsed|train" is a set of values; "A", "RATE" or "µs" are placeholders.
std::vector<std::string> fixed_values(const std::string& text) {
  std::vector<std::string> values = split(text, '|');
  bool has_word = false;
  for (const std::string& value : values) {
    if (value.empty()) return {};
    // As unsigned char, the bytes of "µ" stay out of the negative range, where std::islower is
    // undefined.
    for (unsigned char c : value) {
      if (!std::islower(c) && !std::isdigit(c) && c != '-') return {};
      has_word = has_word || std::islower(c);
    }
  }
  // Digits alone need company to count as a set: "1|2" gives both values, "5" gives none. One word
  // with a letter, such as "train", is enough by itself.
  return has_word || values.size() > 1 ? values : std::vector<std::string>{};
}

// "--output 1|2": the flag, whether a value follows, and the values.
Word option_word(const Option& option) {
  std::istringstream in(option.flag);
  Word word;
  std::string value;
  in >> word.name >> value;
  word.text = option.text;
  // A placeholder value sets this too while values stays empty; the scripts then offer nothing
  // after the option instead of an unrelated word.
  word.takes_value = !value.empty();
  word.values = fixed_values(value);
  return word;
}

// The first mention of a field decides its values. command_words passes the synopsis before the
// description, so values listed only in a later mention are not picked up.
void add_fields(const std::string& text, std::vector<Word>* fields) {
  // The value ends at white space, a comma, a semicolon or a bracket, so "[mode=pulsed|train]"
  // yields the name mode and the text "pulsed|train".
  static const std::regex field(R"(([A-Za-z][A-Za-z0-9]*)=([^\s,;()\[\]]*))");
  for (std::sregex_iterator it(text.begin(), text.end(), field), end; it != end; ++it) {
    const std::string name = (*it)[1];
    // A name without a lower-case letter, like FIELD in "FIELD=VALUE", stands for field names and
    // is none itself.
    const bool placeholder = std::none_of(name.begin(), name.end(), ::islower);
    const bool known = std::any_of(fields->begin(), fields->end(),
                                   [&](const Word& word) { return word.name == name; });
    if (placeholder || known) continue;
    fields->push_back({name, "", true, fixed_values((*it)[2])});
  }
}

std::vector<Word> global_words() {
  std::vector<Word> words;
  for (const Option& option : global_options()) words.push_back(option_word(option));
  return words;
}

std::vector<CommandWords> command_words() {
  std::vector<CommandWords> list;
  for (const Command& command : commands()) {
    CommandWords words{command.name, command.summary, {}, {}, false};
    for (const Option& option : command.options) words.options.push_back(option_word(option));
    add_fields(command.synopsis, &words.fields);
    add_fields(command.description, &words.fields);
    // This is a plain substring search: the capitals FILE anywhere in the synopsis turn on file
    // names for the command.
    words.takes_file = std::string(command.synopsis).find("FILE") != std::string::npos;
    list.push_back(words);
  }
  return list;
}

// With only_with_values, the result lists the options whose next word is their value. The scripts
// use that list to step over such values while they look for the command, and to see that the
// cursor stands on one.
std::string joined(const std::vector<Word>& words, bool only_with_values = false) {
  std::string out;
  for (const Word& word : words) {
    if (only_with_values && !word.takes_value) continue;
    out += (out.empty() ? "" : " ") + word.name;
  }
  return out;
}

std::string joined(const std::vector<std::string>& values) {
  std::string out;
  for (const std::string& value : values) out += (out.empty() ? "" : " ") + value;
  return out;
}

// The values of options and fields, as the arms of a shell case over
// "command:word" that set values.
void value_cases(std::ostream& out, const std::string& command, const std::vector<Word>& words) {
  for (const Word& word : words) {
    // Without an arm, values keeps the empty string the script gave it, and nothing is offered.
    if (word.values.empty()) continue;
    // The pattern is written unquoted, so a command of "*" works as a shell wildcard: "*:--output)
    // values="1 2" ;;" matches after every command and also before one is typed.
    out << "      " << command << ":" << word.name << ") values=\"" << joined(word.values)
        << "\" ;;\n";
  }
}

void field_value_cases(std::ostream& out, const std::vector<CommandWords>& list) {
  for (const CommandWords& command : list) value_cases(out, command.name, command.fields);
}

// Global options take their values after any command.
void option_value_cases(std::ostream& out, const std::vector<Word>& globals,
                        const std::vector<CommandWords>& list) {
  // A shell case takes the first arm that matches, so the values of a global option win over those
  // of a command's option with the same name.
  value_cases(out, "*", globals);
  for (const CommandWords& command : list) value_cases(out, command.name, command.options);
}

// The script written here finds the command, loads that command's lists, and then chooses
// candidates by what stands at the cursor. Lists are strings searched with a space on both sides
// of the word, which keeps part of a name from matching.
void bash_script(std::ostream& out) {
  const std::vector<Word> globals = global_words();
  const std::vector<CommandWords> list = command_words();
  // clang-format off
  out << "# bash completion for vantorctl, written at build time from its --help.\n"
         "_vantorctl() {\n"
         "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
         "  local globals=\"" << joined(globals) << "\"\n"
         "  local global_values=\"" << joined(globals, true) << "\"\n"
         "  local commands=\"";
  // clang-format on
  for (const CommandWords& command : list) out << (&command == &list[0] ? "" : " ") << command.name;
  // The search stops before the word under the cursor, so a half-typed command is still completed
  // as a command. Skipping the values of global options keeps a value that is spelled like a
  // command from being taken for it.
  out << "\"\n"
         "  local command= i word\n"
         "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
         "    word=${COMP_WORDS[i]}\n"
         "    if [[ \" $global_values \" == *\" $word \"* ]]; then ((i++)); continue; fi\n"
         "    if [[ $word != -* && \" $commands \" == *\" $word \"* ]]; then\n"
         "      command=$word; break\n"
         "    fi\n"
         "  done\n"
         "  local options= option_values= fields= files=\n"
         "  case $command in\n";
  for (const CommandWords& command : list) {
    out << "    " << command.name << ") options=\"" << joined(command.options)
        << "\" option_values=\"" << joined(command.options, true) << "\" fields=\""
        << joined(command.fields) << "\" files=" << (command.takes_file ? "1" : "") << " ;;\n";
  }
  // After "mode=" the cursor word is "=" itself, so the field is the word before and cur is
  // emptied to offer every value. After "mode=pu" the "=" is the previous word and the field is
  // two back.
  out << "  esac\n"
         "  # '=' breaks words for bash: \"mode=pu\" arrives as mode, =, pu.\n"
         "  local field=\n"
         "  if [[ $cur == = ]]; then field=$prev cur=\n"
         "  elif [[ $prev == = ]]; then field=${COMP_WORDS[COMP_CWORD-2]}\n"
         "  fi\n"
         "  local values=\n"
         "  if [[ -n $field ]]; then\n"
         "    case $command:$field in\n";
  field_value_cases(out, list);
  out << "    esac\n"
         "    COMPREPLY=($(compgen -W \"$values\" -- \"$cur\"))\n"
         "    return\n"
         "  fi\n"
         "  if [[ -n $prev && \" $global_values $option_values \" == *\" $prev \"* ]]; then\n"
         "    case $command:$prev in\n";
  option_value_cases(out, globals, list);
  // The return applies even when values is empty, so a free value is not answered with commands or
  // fields. Further down, printf puts '=' after each field name, and nospace keeps the cursor
  // right behind it for the value.
  out << "    esac\n"
         "    COMPREPLY=($(compgen -W \"$values\" -- \"$cur\"))\n"
         "    return\n"
         "  fi\n"
         "  if [[ $cur == -* ]]; then\n"
         "    COMPREPLY=($(compgen -W \"$globals $options\" -- \"$cur\"))\n"
         "  elif [[ -z $command ]]; then\n"
         "    COMPREPLY=($(compgen -W \"$commands\" -- \"$cur\"))\n"
         "  elif [[ -n $files ]]; then\n"
         "    COMPREPLY=($(compgen -f -- \"$cur\"))\n"
         "  elif [[ -n $fields ]]; then\n"
         "    COMPREPLY=($(compgen -W \"$(printf '%s= ' $fields)\" -- \"$cur\"))\n"
         "    [[ ${#COMPREPLY[@]} -gt 0 ]] && compopt -o nospace 2>/dev/null\n"
         "  fi\n"
         "  return 0\n"
         "}\n"
         "complete -F _vantorctl vantorctl\n";
}

// zsh shows each candidate with its text; a colon would end the name.
std::string zsh_item(const std::string& name, const std::string& text) {
  // The name goes in unescaped, so it must hold no colon or quote. The text is cut before its
  // first ". ": "Lists them. Then more" leaves "Lists them", and a text without ". " stays whole.
  std::string item = name + ":";
  // The first sentence is enough beside a candidate.
  for (char c : text.substr(0, text.find(". "))) {
    if (c == ':' || c == '\\') item += '\\';
    // Nothing can be escaped inside single quotes, so the string is closed, an escaped quote added
    // and the string opened again: "it's" becomes 'it'\''s'.
    if (c == '\'') {
      item += "'\\''";
    } else {
      item += c;
    }
  }
  return "'" + item + "'";
}

// The assignment may be a declaration ("local -a globals") or the bare name of an array declared
// earlier ("options"). No words give an empty array.
void zsh_array(std::ostream& out, const std::string& indent, const std::string& assignment,
               const std::vector<Word>& words) {
  out << indent << assignment << "=(";
  for (const Word& word : words) out << "\n" << indent << "  " << zsh_item(word.name, word.text);
  out << ")\n";
}

// Follows the same steps as bash_script, with zsh's rules: words count from 1 with the program
// first, hence i=2, and the first word that is neither an option nor a global option's value is
// taken as the command without a look at the list.
void zsh_script(std::ostream& out) {
  const std::vector<Word> globals = global_words();
  const std::vector<CommandWords> list = command_words();
  out << "#compdef vantorctl\n"
         "# zsh completion for vantorctl, written at build time from its --help.\n"
         "_vantorctl() {\n";
  zsh_array(out, "  ", "local -a globals", globals);
  out << "  local -a commands=(";
  for (const CommandWords& command : list) {
    out << "\n    " << zsh_item(command.name, command.summary);
  }
  // clang-format off
  out << ")\n"
         "  local global_values=\" " << joined(globals, true) << " \"\n"
         "  local command= i=2\n"
         "  while (( i < CURRENT )); do\n"
         "    if [[ $global_values == *\" $words[i] \"* ]]; then (( i += 2 )); continue; fi\n"
         "    if [[ $words[i] != -* ]]; then command=$words[i]; break; fi\n"
         "    (( i++ ))\n"
         "  done\n"
         "  local -a options fields\n"
         "  local option_values= files=\n"
         "  case $command in\n";
  // clang-format on
  for (const CommandWords& command : list) {
    out << "    " << command.name << ")\n";
    zsh_array(out, "      ", "options", command.options);
    out << "      fields=(" << joined(command.fields) << ") option_values=\" "
        << joined(command.options, true) << " \" files=" << (command.takes_file ? "1" : "")
        << " ;;\n";
  }
  // zsh keeps "mode=pu" as one word, so the field is cut from PREFIX, and compset then takes
  // "mode=" out of what is matched, leaving "pu" to compare with the values. ${=values} is needed
  // because zsh does not split a plain variable at spaces.
  out << "  esac\n"
         "  local prev=$words[CURRENT-1] values=\n"
         "  if [[ $PREFIX == *=* ]]; then\n"
         "    local field=${PREFIX%%=*}\n"
         "    case $command:$field in\n";
  field_value_cases(out, list);
  out << "    esac\n"
         "    compset -P '*='\n"
         "    compadd -- ${=values}\n"
         "  elif [[ \"$global_values$option_values\" == *\" $prev \"* ]]; then\n"
         "    case $command:$prev in\n";
  option_value_cases(out, globals, list);
  out << "    esac\n"
         "    [[ -n $values ]] && compadd -- ${=values}\n"
         "  elif [[ $PREFIX == -* ]]; then\n"
         "    _describe -t options 'option' globals -- options\n"
         "  elif [[ -z $command ]]; then\n"
         "    _describe -t commands 'vantorctl command' commands\n"
         "  elif [[ -n $files ]]; then\n"
         "    _files\n"
         "  elif (( ${#fields} )); then\n"
         "    compadd -S = -- $fields\n"
         "  fi\n"
         "}\n"
         "_vantorctl \"$@\"\n";
}

}  // namespace

int main(int argc, char** argv) {
  // Any other number of arguments leaves shell empty and ends in the usage message, so argv[2] is
  // read only when it exists.
  const std::string shell = argc == 3 ? argv[1] : "";
  if (shell != "bash" && shell != "zsh") {
    std::cerr << "usage: vantorctl-completion bash|zsh OUTPUT-FILE\n";
    return 64;
  }
  std::ofstream out(argv[2], std::ios::trunc);
  if (shell == "bash") {
    bash_script(out);
  } else {
    zsh_script(out);
  }
  // Buffered text may fail to reach the disk only at the close, so the stream is tested after it.
  // A failed open leaves the same error state, and this one test covers both.
  out.close();
  if (!out) {
    std::cerr << "vantorctl-completion: cannot write " << argv[2] << "\n";
    return 73;
  }
  return 0;
}
