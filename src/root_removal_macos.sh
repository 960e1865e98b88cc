# Removing Trash items as root, on macOS: one run of the administrator removal. The program
# carries this file inside its executable and hands it, as it stands, to the shell that
# AppleScript starts as root after the password prompt. Nothing it is given is ever code:
# the Trash, the identities and the names arrive as arguments and are only ever words.
#
# Arguments
#   $1  the real path of the Trash folder, from the root, as it was checked
#   $2  the device and inode of the Trash folder as they were checked, "device:inode"
#   $3  where the first item of this run stands among the arguments of the removal script
#   then two for each item: its device and inode as they were checked ("device:inode"), and
#   "./" followed by its name, a single component of the Trash
#
# What it checks, in this order
#   1. It changes into the Trash without following a link: the folder there must be the one
#      checked, by its path and by its device and inode, so a folder put in its place, or a
#      disk mounted over it or over any folder above it, is never entered. Else: moved.
#   2. Root must be able to list it (without Full Disk Access macOS lets root list no
#      Trash). Else: unreadable.
#   3. Right before each item is removed, the entry at its name must be the one checked, by
#      device and inode; another entry there is left alone. `rm -x` never enters a disk
#      mounted below the item.
#
# Its answer: one line on its standard output, and nothing else reaches any output,
#   quvel-run FIRST STATE CODES SIZES DETAIL
#   FIRST   $3
#   STATE   ok, moved or unreadable; the other fields are "-" unless ok
#   CODES   one letter per item, in order: a (not there when the run came to it), c (another
#           entry is at its name: left alone), g (gone), k (still there, whole or in part)
#   SIZES   per item, joined by ",": "went/stayed", the bytes of disk use that were removed
#           and that are still there
#   DETAIL  the first line rm wrote to its standard error for an item it did not remove
#           whole, as hex digits, so no name in it can read as a report; "-" when none

exec 2>/dev/null
T=$1
trash=$2
first=$3
shift 3

said() {
    printf "quvel-run %s %s %s %s %s\n" "$first" "$1" "${2:--}" "${3:--}" "${4:--}"
    exit 0
}

tab=$(printf "\t_")
tab=${tab%_}
nl=$(printf "\n_")
nl=${nl%_}

# The device and inode of the entry, a link not followed.
identity() {
    /usr/bin/stat -f %d:%i -- "$1"
}

# The bytes of disk use at and below the entry, on its own file system alone, in $u.
use() {
    u=$(/usr/bin/du -s -x -k -- "$1")
    u=${u%%"$tab"*}
    case $u in
        "" | *[!0-9]*) u=0 ;;
    esac
    u=$((u * 1024))
}

present() {
    [ -e "$1" ] || [ -L "$1" ]
}

# The first line of the text, as hex digits.
hex_of() {
    line=${1%%"$nl"*}
    h=
    for b in $(printf %s "$line" | /usr/bin/od -An -v -tx1); do
        h=$h$b
    done
    printf %s "${h:--}"
}

in_checked_trash() {
    cd -P -- "$T" && [ "$(pwd -P)" = "$T" ] && [ "$(identity .)" = "$trash" ]
}

in_checked_trash || said moved
/bin/ls -a . >/dev/null || said unreadable

codes=
sizes=
detail=-
while [ $# -gt 1 ]; do
    checked=$1
    n=$2
    shift 2
    went=0
    stayed=0
    if ! present "$n"; then
        code=a
    else
        use "$n"
        before=$u
        # Nothing comes between this comparison and rm.
        if [ "$(identity "$n")" != "$checked" ]; then
            code=c
        else
            err=$(/bin/rm -rf -x -- "$n" 2>&1 >/dev/null)
            if ! present "$n"; then
                code=g
                went=$before
            elif [ "$(identity "$n")" = "$checked" ]; then
                code=k
                use "$n"
                stayed=$u
                if [ "$before" -gt "$stayed" ]; then went=$((before - stayed)); fi
                if [ "$detail" = - ]; then detail=$(hex_of "$err"); fi
            else
                code=c
            fi
        fi
    fi
    codes=$codes$code
    sizes=$sizes${sizes:+,}$went/$stayed
done
said ok "$codes" "$sizes" "$detail"
