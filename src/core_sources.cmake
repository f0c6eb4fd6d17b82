# The core's sources, relative to this folder: the core library and the fuzz harnesses' own
# build both take them from here. The file layer has a POSIX and a Windows form.
set(QUORVANE_CORE_SOURCES
    platform/code_page.cpp
    platform/code_page.h
    platform/file_exists.h
    platform/file_io.h
    platform/profile_string.cpp
    platform/profile_string.h
    catalogue/add_command.cpp
    catalogue/add_command.h
    catalogue/catalogue_commands.cpp
    catalogue/catalogue_commands.h
    catalogue/catalogue_file.cpp
    catalogue/catalogue_file.h
    catalogue/command_details.cpp
    catalogue/command_details.h
    script/example_scripts.cpp
    script/example_scripts.h
    script/script_file.cpp
    script/script_file.h
    script/script_text.cpp
    script/script_text.h
    language/analyzer.cpp
    language/analyzer.h
    language/command_set.cpp
    language/command_set.h
    language/columns.cpp
    language/columns.h
    language/completion.h
    language/diagnostic_codes.cpp
    language/diagnostic_codes.h
    language/display_text.cpp
    language/display_text.h
    language/symbol_collector.cpp
    language/symbol_collector.h
    language/symbols.cpp
    language/symbols.h
    language/language_rules.cpp
    language/language_rules.h
    language/lexer.cpp
    language/lexer.h
    language/line_reader.cpp
    language/line_reader.h
    language/navigation.cpp
    language/navigation.h
    language/nearest_name.cpp
    language/nearest_name.h
    check/check_command.cpp
    check/check_command.h
)
if(WIN32)
    list(APPEND QUORVANE_CORE_SOURCES platform/extended_path.h platform/extended_path_windows.cpp
         platform/file_exists_windows.cpp platform/file_io_windows.cpp)
else()
    list(APPEND QUORVANE_CORE_SOURCES platform/file_exists.cpp platform/file_io.cpp)
endif()
