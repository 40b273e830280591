# Sourced by the cross builds. copy_licences BUILD DEST QT_SOURCE JPEG_SOURCE
# copies the licence texts that packaging/licenses.list names for BUILD
# (windows or web) into DEST, each under its name in the download, and
# prints a line for each: its name, a tab, and what it covers.
copy_licences() {
    local build=$1 dest=$2 qt=$3 jpeg=$4 file source builds what
    trim() { local text=${1#"${1%%[![:space:]]*}"}; echo "${text%"${text##*[![:space:]]}"}"; }
    while IFS='|' read -r file source builds what; do
        file=$(trim "$file") source=$(trim "$source") what=$(trim "$what")
        [[ " $builds " == *" $build "* ]] || continue
        case $source in
            qtbase:*) source=$qt/${source#qtbase:} ;;
            libjpeg-turbo:*) source=$jpeg/${source#libjpeg-turbo:} ;;
        esac
        install -D -m 644 "$source" "$dest/$file"
        printf '%s\t%s\n' "$file" "$what"
    done < <(sed '/^#/d; /^[[:space:]]*$/d' packaging/licenses.list)
}
