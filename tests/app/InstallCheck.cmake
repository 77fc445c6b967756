cmake_minimum_required(VERSION 3.22)
# Installs the build into PREFIX (emptied first) and checks what a desktop needs to show the
# program and open patch files with it.
#   cmake -DBUILD_DIR=<build folder> -DPREFIX=<folder> -P InstallCheck.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

function(expect_file path)
    if(NOT EXISTS "${PREFIX}/${path}")
        message(FATAL_ERROR "not installed: ${path}")
    endif()
endfunction()

function(expect_line path line)
    expect_file("${path}")
    file(STRINGS "${PREFIX}/${path}" lines)
    if(NOT line IN_LIST lines)
        message(FATAL_ERROR "${path} lacks the line \"${line}\"")
    endif()
endfunction()

expect_file(bin/tep-tools-quenda)
expect_line(share/applications/tep-tools-quenda.desktop "Exec=tep-tools-quenda %f")
expect_line(share/applications/tep-tools-quenda.desktop "Icon=tep-tools-quenda")
expect_line(share/applications/tep-tools-quenda.desktop "MimeType=application/x-teptools-patch;")
# Docks match the window to the entry by the window's WM_CLASS, the program's name.
expect_line(share/applications/tep-tools-quenda.desktop "StartupWMClass=TEP Tools Quenda")
expect_file(share/icons/hicolor/scalable/apps/tep-tools-quenda.svg)
# The square icon, not the wide logo.
file(READ "${PREFIX}/share/icons/hicolor/scalable/apps/tep-tools-quenda.svg" icon)
string(FIND "${icon}" "viewBox=\"0 0 256 256\"" square)
if(square EQUAL -1)
    message(FATAL_ERROR "the installed icon is not the square one")
endif()

file(READ "${PREFIX}/share/mime/packages/tep-tools-quenda.xml" mime)
foreach(part "type=\"application/x-teptools-patch\"" "pattern=\"*.teptools\"")
    string(FIND "${mime}" "${part}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the MIME type file lacks ${part}")
    endif()
endforeach()

# Where the system's MIME database tool exists, the install has compiled the type: proof that
# the file is well-formed for it.
find_program(UPDATE_MIME update-mime-database)
if(UPDATE_MIME)
    expect_file(share/mime/application/x-teptools-patch.xml)
endif()

find_program(VALIDATE_DESKTOP desktop-file-validate)
if(VALIDATE_DESKTOP)
    execute_process(COMMAND ${VALIDATE_DESKTOP} "${PREFIX}/share/applications/tep-tools-quenda.desktop"
                    RESULT_VARIABLE valid)
    if(NOT valid EQUAL 0)
        message(FATAL_ERROR "desktop-file-validate refuses the desktop entry")
    endif()
endif()
