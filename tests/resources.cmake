# Compiles the Windows resource script and checks that the object holds the
# icon, the manifest and the version record we mean to ship, then validates the
# desktop entry and the AppStream record the Linux install carries.
#
#   cmake -DSRC=<source folder> -DOUT=<scratch folder> -DVERSION=2.0.0.1
#         [-DCPP=<C or C++ compiler>] [-DWINDRES=<windres>] -P resources.cmake
#
# With -DEXE=<zakhod.exe> the same checks are made on the resources the
# Windows build linked into the executable instead, and the Linux records
# are left out.
#
# Every fault found is listed before the script fails, so one run shows them all.

cmake_minimum_required(VERSION 3.25)

foreach(var SRC OUT VERSION)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "resources.cmake needs -D${var}=...")
    endif()
endforeach()

set(TITLE "Заход к провайдеру в сети")
set(DESCRIPTION "Программа-прикол...")
set(COMMENTS "Программа написана для того, чтобы прикольнуться над ламерами...")
set(MAKER "Лаборатория приколов")
set(APP_ID "ru.laboratoriya_prikolov.zakhod")

set(faults "")
macro(fault text)
    string(APPEND faults "\n  - ${text}")
endmacro()

function(need_tool var package)
    if(NOT ${var})
        find_program(${var} NAMES ${ARGN})
    endif()
    if(NOT ${var})
        message(FATAL_ERROR "${ARGV2} is missing: install the Debian package ${package}")
    endif()
    set(${var} ${${var}} PARENT_SCOPE)
endfunction()

if(EXE AND NOT EXISTS "${EXE}")
    message(STATUS "skipped: no Windows build at ${EXE} (scripts/windows.sh makes it)")
    return()
endif()
if(EXE)
    # Only the 64-bit windres reads a 64-bit executable.
    need_tool(WINDRES binutils-mingw-w64-x86-64 x86_64-w64-mingw32-windres)
else()
    need_tool(WINDRES binutils-mingw-w64-i686 i686-w64-mingw32-windres x86_64-w64-mingw32-windres windres)
    need_tool(CPP gcc gcc cc c++ g++)
    need_tool(DESKTOP_FILE_VALIDATE desktop-file-utils desktop-file-validate)
    need_tool(APPSTREAMCLI appstream appstreamcli)
endif()
need_tool(XMLLINT libxml2-utils xmllint)

# Hex of the text as UTF-16LE, the form the version strings take in the object.
# Only the Basic Multilingual Plane is needed here.
function(utf16le text out)
    string(HEX "${text}" hex)
    string(LENGTH "${hex}" length)
    set(result "")
    set(i 0)
    while(i LESS length)
        string(SUBSTRING "${hex}" ${i} 2 byte)
        math(EXPR lead "0x${byte}")
        if(lead LESS 128)
            set(code ${lead})
            set(more 0)
        elseif(lead GREATER_EQUAL 240)
            message(FATAL_ERROR "utf16le: characters beyond the Basic Multilingual Plane are not handled")
        elseif(lead GREATER_EQUAL 224)
            math(EXPR code "${lead} & 15")
            set(more 2)
        else()
            math(EXPR code "${lead} & 31")
            set(more 1)
        endif()
        math(EXPR i "${i} + 2")
        while(more GREATER 0)
            string(SUBSTRING "${hex}" ${i} 2 byte)
            math(EXPR code "(${code} << 6) | (0x${byte} & 63)")
            math(EXPR i "${i} + 2")
            math(EXPR more "${more} - 1")
        endwhile()
        math(EXPR code "${code} + 65536" OUTPUT_FORMAT HEXADECIMAL)
        string(SUBSTRING "${code}" 3 2 high)
        string(SUBSTRING "${code}" 5 2 low)
        string(APPEND result "${low}${high}")
    endwhile()
    set(${out} "${result}" PARENT_SCOPE)
endfunction()

function(u32le value out)
    math(EXPR value "${value} + 4294967296" OUTPUT_FORMAT HEXADECIMAL)
    string(SUBSTRING "${value}" 3 8 be)
    set(le "")
    foreach(at 6 4 2 0)
        string(SUBSTRING "${be}" ${at} 2 byte)
        string(APPEND le "${byte}")
    endforeach()
    set(${out} "${le}" PARENT_SCOPE)
endfunction()

# True when needle occurs in the object at a whole byte, not straddling two.
function(holds needle out)
    set(rest "${object}")
    set(found FALSE)
    while(TRUE)
        string(FIND "${rest}" "${needle}" at)
        if(at EQUAL -1)
            break()
        endif()
        math(EXPR odd "${at} % 2")
        if(odd EQUAL 0)
            set(found TRUE)
            break()
        endif()
        math(EXPR at "${at} + 1")
        string(SUBSTRING "${rest}" ${at} -1 rest)
    endwhile()
    set(${out} ${found} PARENT_SCOPE)
endfunction()

# A version string entry is its UTF-16 key, a terminating zero, padding to a
# four-byte boundary (none or one more zero), then the value the same way.
function(expect_entry key valuehex label)
    utf16le("${key}" keyhex)
    holds("${keyhex}0000${valuehex}" plain)
    holds("${keyhex}00000000${valuehex}" padded)
    if(NOT plain AND NOT padded)
        fault("version record: ${label}")
        set(faults "${faults}" PARENT_SCOPE)
    endif()
endfunction()

function(expect_string key value)
    utf16le("${value}" valuehex)
    expect_entry("${key}" "${valuehex}0000" "${key} is not \"${value}\" in UTF-16LE")
    set(faults "${faults}" PARENT_SCOPE)
endfunction()

# ---------------------------------------------------------------------------
# The Windows resources.

file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
set(rc "${SRC}/packaging/windows/zakhod.rc")
if(EXE)
    # The resources' bytes are looked for in what windres reads out of the
    # executable, not in twenty megabytes of code read as hex; their names
    # and languages are listed from the executable itself (windres's own
    # resource file leaves the languages out).
    set(listed "${EXE}")
    set(obj "${OUT}/zakhod-exe.res")
    execute_process(
        COMMAND "${WINDRES}" -i "${EXE}" -O res -o "${obj}"
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "windres could not read the resources of ${EXE}:\n${output}")
    endif()
else()
    set(obj "${OUT}/zakhod.res.o")
    set(listed "${obj}")
    execute_process(
        COMMAND "${WINDRES}" "--preprocessor=${CPP}" --preprocessor-arg=-E --preprocessor-arg=-xc
                --preprocessor-arg=-DRC_INVOKED -O coff -i "${rc}" -o "${obj}"
        WORKING_DIRECTORY "${OUT}"
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "windres could not compile packaging/windows/zakhod.rc:\n${output}")
    endif()
    if(output)
        fault("windres complained while compiling packaging/windows/zakhod.rc:\n${output}")
    endif()
endif()
file(READ "${obj}" object HEX)

# windres reads its own object back as resource script text, which names each
# resource with its type and language.
execute_process(
    COMMAND "${WINDRES}" -i "${listed}" -O rc
    RESULT_VARIABLE result OUTPUT_VARIABLE listing ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "windres could not read back ${listed}:\n${output}")
endif()
string(REPLACE ";" "," listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(language "")
foreach(line IN LISTS lines)
    if(line MATCHES "^LANGUAGE ([0-9]+), ([0-9]+)")
        set(language "${CMAKE_MATCH_1},${CMAKE_MATCH_2}")
    elseif(line MATCHES "^\"MAINICON\" 14 ")
        set(icon_language "${language}")
    elseif(line MATCHES "^1 VERSIONINFO")
        set(version_language "${language}")
    elseif(line MATCHES "^1 24 ")
        set(manifest_language "${language}")
    endif()
endforeach()
# The manifest is language-neutral, the rest Russian (25 is LANG_RUSSIAN).
foreach(what "icon|icon group MAINICON|25,1" "version|version record 1|25,1" "manifest|manifest 1 of type 24|0,0")
    string(REPLACE "|" ";" what "${what}")
    list(GET what 0 key)
    list(GET what 1 resource)
    list(GET what 2 expected)
    if(NOT DEFINED ${key}_language)
        fault("${key}: the object has no ${resource}")
    elseif(NOT ${key}_language STREQUAL expected)
        fault("${key}: the ${resource} has language ${${key}_language}, not ${expected}")
    endif()
endforeach()

# The icon group must list exactly the pictures in globe.ico, and each
# picture must be in the object byte for byte.
set(ico_path "${SRC}/pictures/globe.ico")
file(READ "${ico_path}" ico HEX)
string(SUBSTRING "${ico}" 8 4 count_hex)
string(SUBSTRING "${count_hex}" 0 2 count_low)
string(SUBSTRING "${count_hex}" 2 2 count_high)
math(EXPR count "0x${count_high}${count_low}")
# An icon group is a six-byte header and, for each picture, the first twelve
# bytes of its entry in the .ico file followed by the id of its icon resource.
set(group_pattern "00000100${count_hex}")
if(count EQUAL 0)
    fault("icon: pictures/globe.ico holds no pictures")
else()
    math(EXPR last "${count} - 1")
    foreach(n RANGE ${last})
        math(EXPR at "12 + ${n} * 32")
        string(SUBSTRING "${ico}" ${at} 24 entry)
        string(APPEND group_pattern "${entry}....")
        string(SUBSTRING "${entry}" 16 8 size_le)
        math(EXPR at "${at} + 24")
        string(SUBSTRING "${ico}" ${at} 8 offset_le)
        foreach(part size offset)
            set(be "")
            foreach(pos 6 4 2 0)
                string(SUBSTRING "${${part}_le}" ${pos} 2 byte)
                string(APPEND be "${byte}")
            endforeach()
            math(EXPR ${part} "0x${be} * 2")
        endforeach()
        string(SUBSTRING "${ico}" ${offset} ${size} picture)
        holds("${picture}" found)
        if(NOT found)
            fault("icon: picture ${n} of globe.ico is not in the object")
        endif()
    endforeach()
    if(NOT object MATCHES "${group_pattern}")
        fault("icon: no icon group lists the ${count} pictures of globe.ico")
    endif()
endif()

# The fixed part of the version record: its signature, the structure
# version, then the file and product versions as two 32-bit halves each.
string(REPLACE "." ";" parts "${VERSION}")
list(LENGTH parts part_count)
if(NOT part_count EQUAL 4)
    message(FATAL_ERROR "VERSION must have four parts, not \"${VERSION}\"")
endif()
list(GET parts 0 major)
list(GET parts 1 minor)
list(GET parts 2 patch)
list(GET parts 3 build)
math(EXPR high "(${major} << 16) | ${minor}")
math(EXPR low "(${patch} << 16) | ${build}")
u32le(${high} high_le)
u32le(${low} low_le)
u32le(0xFEEF04BD signature)
holds("${signature}00000100${high_le}${low_le}${high_le}${low_le}" found)
if(NOT found)
    fault("version record: FILEVERSION and PRODUCTVERSION are not both ${major},${minor},${patch},${build}")
endif()

utf16le("041904E3" table)
holds("${table}" found)
if(NOT found)
    fault("version record: no string table for Russian, code page 1251 (041904E3)")
endif()
expect_string("Comments" "${COMMENTS}")
expect_string("CompanyName" "${MAKER}")
expect_string("FileDescription" "${DESCRIPTION}")
expect_string("FileVersion" "${VERSION}")
expect_string("InternalName" "zakhod")
expect_string("LegalCopyright" "© 2026 ${MAKER}")
expect_string("OriginalFilename" "zakhod.exe")
expect_string("ProductName" "${TITLE}")
expect_string("ProductVersion" "${major}.${minor}")
expect_entry("Translation" "1904e304" "Translation is not 0x0419, 1251")

# The manifest: well formed, asking for the version 6 common controls, and
# carried into the object unchanged.
set(manifest_path "${SRC}/packaging/windows/zakhod.manifest")
execute_process(COMMAND "${XMLLINT}" --noout "${manifest_path}"
    RESULT_VARIABLE result ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    fault("manifest: packaging/windows/zakhod.manifest is not well-formed XML:\n${output}")
endif()
file(READ "${manifest_path}" manifest)
string(REGEX REPLACE "[ \t\r\n]+" " " flat "${manifest}")
string(REGEX MATCH "<dependentAssembly> *<assemblyIdentity [^>]*/>" common_controls "${flat}")
foreach(attribute
        "type=\"win32\"" "name=\"Microsoft.Windows.Common-Controls\"" "version=\"6.0.0.0\""
        "processorArchitecture=\"\\*\"" "publicKeyToken=\"6595b64144ccf1df\"" "language=\"\\*\"")
    if(NOT common_controls MATCHES " ${attribute}")
        fault("manifest: the dependent assembly lacks ${attribute}")
    endif()
endforeach()
string(REPLACE "." "\\." version_pattern "${VERSION}")
if(NOT flat MATCHES "<assembly [^>]*> *<assemblyIdentity [^>]*version=\"${version_pattern}\"")
    fault("manifest: the program's own assemblyIdentity is not version ${VERSION}")
endif()
file(READ "${manifest_path}" manifest_hex HEX)
holds("${manifest_hex}" found)
if(NOT found)
    fault("manifest: the object does not carry packaging/windows/zakhod.manifest unchanged")
endif()

# ---------------------------------------------------------------------------
# The Linux desktop entry and AppStream record.

if(NOT EXE)
    set(desktop_path "${SRC}/packaging/linux/zakhod.desktop")
    set(metainfo_path "${SRC}/packaging/linux/zakhod.metainfo.xml")

    execute_process(COMMAND "${DESKTOP_FILE_VALIDATE}" "${desktop_path}"
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    # Hints leave the exit status at zero, so any output at all counts.
    if(NOT result EQUAL 0 OR output)
        fault("desktop entry: desktop-file-validate reports:\n${output}")
    endif()
    file(READ "${desktop_path}" desktop)
    foreach(line "Name=${TITLE}" "Comment=${COMMENTS}" "Exec=zakhod" "Icon=zakhod")
        string(FIND "\n${desktop}" "\n${line}\n" at)
        if(at EQUAL -1)
            fault("desktop entry: no line \"${line}\"")
        endif()
    endforeach()

    execute_process(COMMAND "${APPSTREAMCLI}" validate --no-net "${metainfo_path}"
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        fault("AppStream record: appstreamcli validate reports:\n${output}")
    endif()
    file(READ "${metainfo_path}" metainfo)
    foreach(element
            "<id>${APP_ID}</id>" "<name>${TITLE}</name>" "<summary>${DESCRIPTION}</summary>"
            "<developer_name>${MAKER}</developer_name>"
            "<launchable type=\"desktop-id\">zakhod.desktop</launchable>"
            "<release version=\"${VERSION}\"")
        string(FIND "${metainfo}" "${element}" at)
        if(at EQUAL -1)
            fault("AppStream record: no ${element}")
        endif()
    endforeach()

    # Whether the record finds its desktop entry once installed is checked on the
    # real install by tests/install.sh.
endif()

if(faults)
    # NOTICE prints the tools' reports as they are; FATAL_ERROR would rewrap them.
    message(NOTICE "Faults in the platform resources:${faults}\n")
    message(FATAL_ERROR "The platform resources are not as promised (see above)")
endif()
if(EXE)
    message(STATUS "${EXE} carries the icon, manifest and version ${VERSION}")
    return()
endif()
message(STATUS "Platform resources hold the icon, manifest and version ${VERSION}; desktop entry and AppStream record validate")
