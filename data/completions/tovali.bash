# bash completion for tovali: its commands, the windows of --show and the files of --layout.

_tovali()
{
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
    case $prev in
        --show)
            mapfile -t COMPREPLY < <(compgen -W 'welcome layout general setup updates about' -- "$cur")
            return
            ;;
        --layout)
            compopt -o filenames
            mapfile -t COMPREPLY < <(compgen -f -- "$cur")
            return
            ;;
        --go)
            # A desktop number.
            return
            ;;
    esac
    mapfile -t COMPREPLY < <(compgen -W '--capture --restore --go --dump --show --install-extension --layout --help' -- "$cur")
}

complete -F _tovali tovali
