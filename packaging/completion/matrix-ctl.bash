# bash completion for matrix-ctl: commands, their words and options, COM ports, files.
_matrix_ctl() {
    local cur prev words cword
    _init_completion || return
    case $prev in
        --port) [[ $cur == /* ]] && _filedir || COMPREPLY=($(compgen -W "$(printf 'COM%d ' {1..19})" -- "$cur"))
                return ;;
        --tcp | --timeout | --mac | --static | --new-mac) return ;;
        --batch) _filedir; return ;;
        --input) COMPREPLY=($(compgen -W "1 2 3 4 all" -- "$cur")); return ;;
        --output) COMPREPLY=($(compgen -W "A B C D" -- "$cur")); return ;;
    esac
    local options="--port --tcp --json --log --timeout --batch --help --version"
    local command="" word2="" i
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
            --port | --tcp | --timeout | --batch | --input | --output | --mac | --static | --new-mac) ((i++)) ;;
            -*) ;;
            *) if [[ -z $command ]]; then command=${words[i]}; elif [[ -z $word2 ]]; then word2=${words[i]}; fi ;;
        esac
    done
    if [[ $cur == -* ]]; then
        case $command in
            edid) options+=" --input --output" ;;
            netconfig) options+=" --mac --static --auto --new-mac" ;;
        esac
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi
    case $command in
        "") COMPREPLY=($(compgen -W "status route routing beep factory-reset edid firmware search netconfig shell" -- "$cur")) ;;
        edid) if [[ -z $word2 ]]; then COMPREPLY=($(compgen -W "set copy download info" -- "$cur")); else _filedir; fi ;;
        firmware) if [[ -z $word2 ]]; then COMPREPLY=($(compgen -W "upgrade" -- "$cur")); else _filedir; fi ;;
        route) if [[ -z $word2 ]]; then COMPREPLY=($(compgen -W "1 2 3 4" -- "$cur")); else COMPREPLY=($(compgen -W "A B C D" -- "$cur")); fi ;;
        beep) COMPREPLY=($(compgen -W "on off" -- "$cur")) ;;
    esac
}
complete -F _matrix_ctl matrix-ctl
