#include "completion.h"

#include <set>
#include <string_view>

#include "ctl_commands.h"

namespace mc::ctl {

namespace {

// The options that take a value, and the values the completion offers for them.
struct ValueOption {
    std::string_view name;
    std::string_view values;  // words; "FILE" for a file name, "" for nothing to offer
};
constexpr ValueOption kValueOptions[] = {
    {"--port", "COM1 COM2 COM3 COM4 COM5 COM6 COM7 COM8 COM9 COM10 COM11 COM12 COM13 COM14 COM15 COM16 COM17 "
               "COM18 COM19"},
    {"--tcp", ""},      {"--timeout", ""}, {"--batch", "FILE"},   {"--input", "1 2 3 4 all"},
    {"--output", "A B C D"}, {"--mac", ""}, {"--static", ""}, {"--new-mac", ""},
};

// What a command's argument may be, by its name in the table.
std::string ParamValues(std::string_view param) {
    if (param == "FILE" || param == "OUTFILE") return "FILE";
    if (param == "IN") return "1 2 3 4";
    if (param == "OUT") return "A B C D";
    if (param == "MODE") return "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16";
    std::string values(param);  // "on|off"
    for (char& c : values)
        if (c == '|') c = ' ';
    return values;
}

std::string Joined(const auto& words) {
    std::string text;
    for (std::string_view word : words) text += (text.empty() ? "" : " ") + std::string(word);
    return text;
}

// The table as shell assignments both shells read: the words that may come after each typed
// command prefix, each command's arguments and its own options, the options taking a value.
std::string Tables(std::string_view declare) {
    std::string text;
    std::set<std::string> heads;
    std::string top;
    for (const CommandRow& row : Commands())
        if (heads.insert(std::string(row.words.front())).second) top += (top.empty() ? "" : " ") + std::string(row.words.front());
    // "-" stands for no command yet: an array takes no empty key.
    text += std::string(declare) + " _matrix_ctl_next=([\"-\"]=\"" + top + " shell\"";
    for (const std::string& head : heads) {
        std::string next;
        for (const CommandRow& row : Commands())
            if (row.words.size() > 1 && row.words.front() == head) next += (next.empty() ? "" : " ") + std::string(row.words[1]);
        if (!next.empty()) text += " [\"" + head + "\"]=\"" + next + "\"";
    }
    text += ")\n";
    text += std::string(declare) + " _matrix_ctl_params=(";
    for (const CommandRow& row : Commands()) {
        std::string params;
        for (std::string_view param : row.params) params += (params.empty() ? "" : ";") + ParamValues(param);
        text += " [\"" + Joined(row.words) + "\"]=\"" + params + "\"";
    }
    text += ")\n";
    text += std::string(declare) + " _matrix_ctl_options=(";
    for (const CommandRow& row : Commands()) text += " [\"" + Joined(row.words) + "\"]=\"" + Joined(row.options) + "\"";
    text += ")\n";
    std::string globals;
    std::set<std::string_view> own;
    for (const CommandRow& row : Commands()) own.insert(row.options.begin(), row.options.end());
    for (std::string_view option : OptionNames())
        if (!own.contains(option)) globals += (globals.empty() ? "" : " ") + std::string(option);
    text += "_matrix_ctl_global=\"" + globals + "\"\n";
    text += std::string(declare) + " _matrix_ctl_values=(";
    for (const ValueOption& option : kValueOptions)
        text += " [\"" + std::string(option.name) + "\"]=\"" + std::string(option.values) + "\"";
    text += ")\n";
    return text;
}

// The completion itself, the same in both shells once `words` counts from 0 and `cword`,
// `cur` and `prev` are set: the value an option before the cursor waits for; else the words
// before the cursor walked for the command typed (its words joined) and how many of its
// arguments follow; then an option, the command's next word or its argument offered.
constexpr const char* kBody = R"(    if [[ -n ${_matrix_ctl_values[$prev]+set} ]]; then
        [[ $prev == --port && $cur == /* ]] && _matrix_ctl_words FILE || _matrix_ctl_words "${_matrix_ctl_values[$prev]}"
        return
    fi
    local command="" args=0 i word
    for ((i = 1; i < cword; i++)); do
        word=${words[i]}
        if [[ -n ${_matrix_ctl_values[$word]+set} ]]; then
            ((i++))
        elif [[ $word == -* ]]; then
            :
        elif [[ -z $command || -n ${_matrix_ctl_next[$command]+set} && $args -eq 0 &&
                " ${_matrix_ctl_next[$command]} " == *" $word "* ]]; then
            command="${command:+$command }$word"
        else
            ((args++))
        fi
    done
    if [[ $cur == -* ]]; then
        _matrix_ctl_words "$_matrix_ctl_global ${_matrix_ctl_options[${command:--}]-}"
    elif [[ -z $command || -n ${_matrix_ctl_next[$command]+set} && $args -eq 0 ]]; then
        _matrix_ctl_words "${_matrix_ctl_next[${command:--}]-}"
    else
        local params="${_matrix_ctl_params[$command]-};" n=0
        while [[ -n $params ]]; do
            ((n == args)) && { _matrix_ctl_words "${params%%;*}"; break; }
            params=${params#*;}
            ((n++))
        done
    fi
}
)";

}  // namespace

std::string BashCompletion() {
    return "# bash completion for matrix-ctl, written from its command table by the build.\n" + Tables("declare -gA") +
           R"(
_matrix_ctl_words() {
    if [[ $1 == FILE ]]; then
        COMPREPLY=($(compgen -f -- "$cur"))
        compopt -o filenames 2>/dev/null
    else
        COMPREPLY=($(compgen -W "$1" -- "$cur"))
    fi
}

_matrix_ctl() {
    local words=("${COMP_WORDS[@]}") cword=$COMP_CWORD
    local cur=${words[cword]} prev=${words[cword - 1]}
)" + kBody + "complete -F _matrix_ctl matrix-ctl\n";
}

std::string ZshCompletion() {
    return "#compdef matrix-ctl\n# zsh completion for matrix-ctl, written from its command table by the build.\n" +
           Tables("typeset -gA") + R"(
_matrix_ctl_words() {
    if [[ $1 == FILE ]]; then
        _files
    else
        compadd -- ${=1}
    fi
}

_matrix_ctl() {
    setopt localoptions ksharrays  # words counted from 0, as bash counts them
    local cword=$((CURRENT - 1))
    local cur=${words[cword]} prev=${words[cword - 1]}
)" + kBody + "\n_matrix_ctl \"$@\"\n";
}

}  // namespace mc::ctl
