# Draws the pictures afresh from their source and checks that the files
# built into the program are exactly what the source draws.
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
# A tool that draws one picture takes the file to write rather than a folder.
if(RESULT)
    execute_process(COMMAND ${TOOL} ${OUT}/${RESULT} RESULT_VARIABLE result)
else()
    execute_process(COMMAND ${TOOL} ${OUT} ${ARGS} RESULT_VARIABLE result)
endif()
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${TOOL} failed: ${result}")
endif()
foreach(file IN LISTS FILES)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/${file} ${SRC}/${file} RESULT_VARIABLE differs)
    if(differs)
        message(FATAL_ERROR "pictures/${file} differs from what its source draws")
    endif()
endforeach()

