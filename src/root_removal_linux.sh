# Removing Trash items as root: one run of the administrator removal. The program carries this
# file inside its executable and hands it, as it stands, to the shell its platform starts as
# root (the block below that says what differs between the platforms tells how). Nothing it is
# given is ever code: the folders, the identities and the names arrive as arguments and are
# only ever words.
#
# Arguments
#   $1  the real path of the Trash folder, from the root, as it was checked
#   $2  the device and inode of the Trash folder as they were checked, "device:inode"
#   $3  the real path of the program's private staging folder for this removal
#   $4  the device and inode of the staging folder
#   $5  the device and inode of every protected place, joined by ",", or "-" for none
#   $6  where the first item of this run stands among the arguments of the removal script
#   then two for each item: its device and inode as they were checked ("device:inode"), and
#   "./" followed by its name, a single component of the Trash
#
# What it does, in this order
#   1. It changes into the staging folder without following a link (the folder there must be
#      the one given, by its path and by its device and inode) and makes "began-FIRST" there,
#      FIRST being $6. The program makes that folder itself when it stops waiting for the
#      password prompt, so that a run it no longer waits for never begins. Else: late.
#   2. It changes into the Trash the same way: a folder put in its place, or a disk mounted
#      over it or over any folder above it, is never entered. Else: moved.
#   3. It sets aside every disk mounted below the Trash (`set_aside`), and changes into the
#      Trash again. Else: aside, or moved.
#   4. Root must be able to list it. Else: unreadable.
#   5. It makes a folder of its own in the Trash, ".STAGING-FIRST" (STAGING: the name of the
#      staging folder), root's with mode 700, and changes into it: no other process can change
#      what lies there, and an entry renamed from the Trash into it never leaves the disk.
#      Else: nofolder.
#   6. For each item, one rename that never replaces anything and never copies moves the
#      entry at the item's name into that folder. There the entry must be the one checked, by
#      device and inode, and no protected place may lie inside it on its own file system;
#      only then is it removed, by its name in that folder, never leaving its file system.
#      An entry that fails a check, and what the removal leaves of one, goes back under its
#      name, or under "NAME (put back by Quvel)" when its name was taken meanwhile, never
#      replacing anything.
#   7. Its folder goes at the end, when it is empty.
#
# Its answer: one line on its standard output, and nothing else reaches any output,
#   quvel-run FIRST STATE CODES SIZES DETAIL
#   FIRST   $6
#   STATE   ok, late, moved, aside, unreadable or nofolder; the other fields are "-" unless ok
#   CODES   one letter per item, in order:
#             a  not there when the run came to it
#             c  another entry was at its name: put back, left alone
#             p  a protected place lay inside it: put back whole
#             g  gone
#             k  still there, whole or in part, back under its name
#             C, P, K  as c, p and k, but its name was taken meanwhile: it lies at
#                "NAME (put back by Quvel)"
#             s  neither name was free: it stays in the folder of step 5, which stays
#   SIZES   per item, joined by ",": "went/stayed", the bytes of disk use that were removed
#           and that are still there
#   DETAIL  the first line mv, find or rm wrote to its standard error for an item it left
#           there, as hex digits, so no name in it can read as a report; "-" when none

# --- What differs between the platforms ---
# On Linux the launcher starts this shell in a mount namespace of its own, so that the mount of
# the Trash over itself is seen by no one else. GNU's programs tell file systems apart by
# device number, which a bind mount shares with the disk it shows: in that mount nothing below
# the Trash is mounted any more.

# The device and inode of the entry, a link not followed.
identity() {
    /usr/bin/stat -c %d:%i -- "$1"
}

# The owner and mode of the entry, "uid:mode" with the mode in octal.
ownership() {
    /usr/bin/stat -c %u:%a -- "$1"
}

# The bytes of disk use at and below the entry, on its own file system alone, in $u.
use() {
    u=$(/usr/bin/du -s -x -B1 -- "$1")
    u=${u%%"$tab"*}
    case $u in
        "" | *[!0-9]*) u=0 ;;
    esac
}

# Leaves out everything mounted below the current folder.
set_aside() {
    /bin/mount -n --no-canonicalize --bind . .
}

# Renames $1 to $2 with one rename that replaces nothing; never a copy.
rename_new() {
    /bin/mv -n -T -- "$1" "$2"
}

# Removes the entry and everything below it on its own file system.
remove() {
    /bin/rm -rf --one-file-system -- "$1"
}

# --- The same on every platform ---

exec 2>/dev/null
umask 077
T=$1
trash=$2
S=$3
staging=$4
protected=$5
first=$6
shift 6

said() {
    printf "quvel-run %s %s %s %s %s\n" "$first" "$1" "${2:--}" "${3:--}" "${4:--}"
    exit 0
}

tab=$(printf "\t_")
tab=${tab%_}
nl=$(printf "\n_")
nl=${nl%_}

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

# The first error of the run is its detail.
keep_detail() {
    if [ "$detail" = - ]; then detail=$(hex_of "$1"); fi
}

# Changes into the folder at the real path $1, which must be there by that path and have the
# identity $2.
enter() {
    cd -P -- "$1" && [ "$(pwd -P)" = "$1" ] && [ "$(identity .)" = "$2" ]
}

# find's tests for the protected places on device $1, in $q: inode numbers and find's own
# words alone, so $q may be split into words.
places_on() {
    q=
    rest=$protected,
    while [ -n "$rest" ]; do
        p=${rest%%,*}
        rest=${rest#*,}
        case $p in
            "$1":*) i=${p#*:} ;;
            *) continue ;;
        esac
        case $i in
            "" | *[!0-9]*) continue ;;
        esac
        q="$q${q:+ -o }-inum $i"
    done
}

# Puts the entry at ./$1 back into the Trash under its name, else under its name with
# " (put back by Quvel)"; $code becomes $2, its capital for the second name, or s.
put_back() {
    code=$2
    rename_new "./$1" "../$1"
    present "./$1" || return 0
    case $2 in
        c) code=C ;;
        p) code=P ;;
        k) code=K ;;
    esac
    rename_new "./$1" "../$1 (put back by Quvel)"
    present "./$1" || return 0
    code=s
}

# Takes the entry at the name $1 out of the Trash into the run's folder and removes it there
# when it passes the checks; sets $code, $went and $stayed.
take() {
    case $1 in
        "" | . | .. | */*)
            code=a
            return
            ;;
    esac
    err=$(rename_new "../$1" "./$1" 2>&1)
    if ! present "./$1"; then
        code=a
        if present "../$1"; then
            code=k
            keep_detail "$err"
        fi
        return
    fi
    if [ "$(identity "./$1")" != "$checked" ]; then
        put_back "$1" c
        return
    fi
    places_on "${checked%%:*}"
    if [ -n "$q" ]; then
        # $q unquoted: see places_on.
        found=$(/usr/bin/find "./$1" -xdev \( $q \) -print -quit 2>&1)
        if [ $? -ne 0 ]; then
            keep_detail "$found"
            put_back "$1" k
            return
        fi
        if [ -n "$found" ]; then
            put_back "$1" p
            return
        fi
    fi
    use "./$1"
    before=$u
    err=$(remove "./$1" 2>&1 >/dev/null)
    if ! present "./$1"; then
        code=g
        went=$before
        return
    fi
    use "./$1"
    stayed=$u
    if [ "$before" -gt "$stayed" ]; then went=$((before - stayed)); fi
    keep_detail "$err"
    put_back "$1" k
}

enter "$S" "$staging" && /bin/mkdir -- "began-$first" || said late
enter "$T" "$trash" || said moved
set_aside || said aside
enter "$T" "$trash" || said moved
/bin/ls -a . >/dev/null || said unreadable

own=.${S##*/}-$first
/bin/mkdir -- "$own" && cd -P -- "$own" && [ "$(identity ..)" = "$trash" ] && [ "$(ownership .)" = 0:700 ] ||
    said nofolder
mine=$(identity .)

codes=
sizes=
detail=-
while [ $# -gt 1 ]; do
    checked=$1
    n=${2#./}
    shift 2
    went=0
    stayed=0
    take "$n"
    codes=$codes$code
    sizes=$sizes${sizes:+,}$went/$stayed
done

cd -P .. && [ "$(identity .)" = "$trash" ] && [ "$(identity "$own")" = "$mine" ] && /bin/rmdir -- "$own"
said ok "$codes" "$sizes" "$detail"
