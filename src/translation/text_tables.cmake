# The core's translations as C++ tables: one language for each po/<code>.po, with the command
# descriptions of data/descriptions/<code>.tsv where there is one. A new language is new files.

# Sets out to the generated source, written in the current build folder.
function(quorvane_text_tables_source out root)
    file(GLOB po_files CONFIGURE_DEPENDS "${root}/po/*.po")
    set(languages "")
    set(inputs "${root}/cmake/make_text_tables.cmake" "${root}/cmake/po_entries.cmake")
    foreach(po IN LISTS po_files)
        get_filename_component(language "${po}" NAME_WE)
        list(APPEND languages "${language}")
        list(APPEND inputs "${po}")
        if(EXISTS "${root}/data/descriptions/${language}.tsv")
            list(APPEND inputs "${root}/data/descriptions/${language}.tsv")
        endif()
    endforeach()
    string(REPLACE ";" "," languages "${languages}")
    set(output "${CMAKE_CURRENT_BINARY_DIR}/generated/text_tables.cpp")
    add_custom_command(
        OUTPUT "${output}"
        COMMAND "${CMAKE_COMMAND}" "-DOUTPUT=${output}" "-DLANGUAGES=${languages}"
                "-DPO_DIR=${root}/po" "-DDESCRIPTIONS_DIR=${root}/data/descriptions"
                -P "${root}/cmake/make_text_tables.cmake"
        DEPENDS ${inputs}
        COMMENT "Writing text_tables.cpp"
        VERBATIM)
    set(${out} "${output}" PARENT_SCOPE)
endfunction()

function(quorvane_text_tables target root)
    quorvane_text_tables_source(output "${root}")
    target_sources(${target} PRIVATE "${output}")
endfunction()
