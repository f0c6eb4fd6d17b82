# Packs the VS Code extension into a .vsix with @vscode/vsce, in a copy of the extension in the
# build tree, from the packages its lock file names:
#   cmake -DSOURCE=<editors/vscode> -DBUILD=<folder> -P pack.cmake
# Without npm it says so and packs nothing.
find_program(NPM npm)
find_program(NPX npx)
find_program(NODE node)
if(NOT NPM OR NOT NPX OR NOT NODE)
    message("skipped: npm is not installed, so the VS Code extension is not packed")
    return()
endif()

set(stage "${BUILD}/extension")
file(REMOVE_RECURSE "${stage}")
file(MAKE_DIRECTORY "${stage}")
file(COPY "${SOURCE}/package.json" "${SOURCE}/package-lock.json" "${SOURCE}/.npmrc"
          "${SOURCE}/.vscodeignore" "${SOURCE}/extension.js" "${SOURCE}/language-configuration.json"
          "${SOURCE}/README.md" "${SOURCE}/syntaxes"
          "${SOURCE}/package.nls.json" "${SOURCE}/package.nls.zh-cn.json"
     DESTINATION "${stage}")

file(READ "${SOURCE}/package.json" manifest)
string(JSON name GET "${manifest}" name)
string(JSON version GET "${manifest}" version)
string(JSON encoding GET "${manifest}" contributes configurationDefaults "[ollyscript]" files.encoding)
if(NOT encoding STREQUAL "gbk")
    message(FATAL_ERROR "the extension must open scripts as GBK, not ${encoding}")
endif()
foreach(json language-configuration.json syntaxes/ollyscript.tmLanguage.json package.nls.json
             package.nls.zh-cn.json)
    file(READ "${SOURCE}/${json}" text)
    string(JSON ignored ERROR_VARIABLE bad TYPE "${text}")
    if(bad)
        message(FATAL_ERROR "${json} is no JSON: ${bad}")
    endif()
endforeach()

# Every "%key%" of the manifest has its text in English (the default) and in Chinese, and
# neither file has a text the manifest does not use.
string(REGEX MATCHALL "\"%[^%\"]+%\"" used "${manifest}")
list(TRANSFORM used REPLACE "^\"%(.*)%\"$" "\\1")
list(REMOVE_DUPLICATES used)
list(SORT used)
foreach(nls package.nls.json package.nls.zh-cn.json)
    file(READ "${SOURCE}/${nls}" texts)
    string(JSON count LENGTH "${texts}")
    set(keys "")
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
        string(JSON key MEMBER "${texts}" ${i})
        string(JSON text GET "${texts}" "${key}")
        if(text STREQUAL "")
            message(FATAL_ERROR "${nls} gives ${key} no text")
        endif()
        list(APPEND keys "${key}")
    endforeach()
    list(SORT keys)
    if(NOT keys STREQUAL used)
        message(FATAL_ERROR "${nls} holds ${keys}; the manifest uses ${used}")
    endif()
endforeach()

execute_process(COMMAND "${NODE}" --check extension.js WORKING_DIRECTORY "${stage}"
                RESULT_VARIABLE checked)
if(NOT checked EQUAL 0)
    message(FATAL_ERROR "extension.js does not parse")
endif()
execute_process(COMMAND "${NPM}" ci --no-audit --no-fund WORKING_DIRECTORY "${stage}"
                RESULT_VARIABLE installed)
if(NOT installed EQUAL 0)
    message(FATAL_ERROR "npm ci failed")
endif()
set(vsix "${BUILD}/${name}-${version}.vsix")
file(REMOVE "${vsix}")
execute_process(COMMAND "${NPX}" vsce package --skip-license --allow-missing-repository -o "${vsix}"
                WORKING_DIRECTORY "${stage}" RESULT_VARIABLE packed)
if(NOT packed EQUAL 0 OR NOT EXISTS "${vsix}")
    message(FATAL_ERROR "vsce could not pack the extension")
endif()

# What VS Code needs of it: the manifest, the code, the client library, the language's files.
execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf "${vsix}" OUTPUT_VARIABLE listing)
foreach(file extension/package.json extension/package.nls.json extension/package.nls.zh-cn.json
             extension/extension.js extension/language-configuration.json
             extension/syntaxes/ollyscript.tmLanguage.json
             extension/node_modules/vscode-languageclient/node.js
             extension/node_modules/vscode-languageserver-protocol/package.json)
    string(FIND "${listing}" "${file}\n" found)
    if(found EQUAL -1)
        message(FATAL_ERROR "${vsix} lacks ${file}")
    endif()
endforeach()
foreach(file extension/.npmrc extension/node_modules/@vscode/vsce/package.json)
    string(FIND "${listing}" "${file}\n" found)
    if(NOT found EQUAL -1)
        message(FATAL_ERROR "${vsix} holds ${file}, which is no part of the extension")
    endif()
endforeach()
message(STATUS "Packed ${vsix}")
