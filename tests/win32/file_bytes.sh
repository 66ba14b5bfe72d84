# Reading a Windows program's bytes from a shell test, for scripts to source.

# hex FILE [OFFSET COUNT]: the bytes as one line of hex digits.
hex() {
    if [ "$#" -eq 3 ]; then
        od -An -v -tx1 -j "$2" -N "$3" "$1" | tr -d ' \n'
    else
        od -An -v -tx1 "$1" | tr -d ' \n'
    fi
}

# le FILE OFFSET COUNT: a little-endian number of COUNT bytes.
le() {
    od -An -tu"$3" -j "$2" -N "$3" "$1" | tr -d ' \n'
}

# missing_icon_image PROGRAM ICON: the number (from 1) of the first image of
# the .ico file that PROGRAM's resources do not carry unchanged; nothing
# when it carries them all. Fails when the icon holds no image.
missing_icon_image() {
    _images=$(le "$2" 4 2)
    [ "$_images" -ge 1 ] || return 1
    _program_hex=$(hex "$1")
    _image=0
    while [ "$_image" -lt "$_images" ]; do
        _entry=$(( 6 + 16 * _image ))
        case "$_program_hex" in
        *"$(hex "$2" "$(le "$2" $(( _entry + 12 )) 4)" "$(le "$2" $(( _entry + 8 )) 4)")"*) ;;
        *) echo $(( _image + 1 )); return 0 ;;
        esac
        _image=$(( _image + 1 ))
    done
}

# resource_text PROGRAM: the program's printable text, one run a line, with
# the zero bytes of UTF-16 (version strings) taken out first.
resource_text() {
    LC_ALL=C tr -d '\000' <"$1" | LC_ALL=C tr -c ' -~' '\n'
}
