# The front end inside the till: building web/ with npm into the build
# folder, turning a built folder into the generated asset table, and compiling
# in the shell's own scripts. The generators are the python scripts of
# tools/embed-assets/.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(TIVRA_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
set(TIVRA_EMBED_TOOLS ${CMAKE_SOURCE_DIR}/tools/embed-assets)

# tivra_embed_text(<target> INPUT <file> HEADER <path under generated/> NAME <constant> NAMESPACE <ns>)
# A header holding the file's text as `inline constexpr std::string_view <constant>`.
function(tivra_embed_text target)
  cmake_parse_arguments(E "" "INPUT;HEADER;NAME;NAMESPACE" "" ${ARGN})
  set(out ${TIVRA_GENERATED_DIR}/${E_HEADER})
  add_custom_command(OUTPUT ${out}
    COMMAND ${Python3_EXECUTABLE} ${TIVRA_EMBED_TOOLS}/embed_text.py
            --input ${E_INPUT} --output ${out} --name ${E_NAME} --namespace ${E_NAMESPACE}
    DEPENDS ${E_INPUT} ${TIVRA_EMBED_TOOLS}/embed_text.py
    COMMENT "Compiling in ${E_HEADER}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
  target_include_directories(${target} PUBLIC ${TIVRA_GENERATED_DIR})
endfunction()

# tivra_asset_table(<library> FUNCTION <name> DIR <folder> [DEPENDS <files...>] [REQUIRE <paths...>])
# A static library whose one generated source defines
# `const tivra::till::shell::AssetTable& <name>()` over every file of <folder>.
function(tivra_asset_table library)
  cmake_parse_arguments(A "" "FUNCTION;DIR" "DEPENDS;REQUIRE" ${ARGN})
  set(out ${TIVRA_GENERATED_DIR}/${library}.cpp)
  set(require_args)
  foreach(path ${A_REQUIRE})
    list(APPEND require_args --require ${path})
  endforeach()
  add_custom_command(OUTPUT ${out}
    COMMAND ${Python3_EXECUTABLE} ${TIVRA_EMBED_TOOLS}/embed_assets.py
            --input ${A_DIR} --output ${out} --function ${A_FUNCTION} --label ${library} ${require_args}
    DEPENDS ${A_DEPENDS} ${TIVRA_EMBED_TOOLS}/embed_assets.py
    COMMENT "Generating the asset table ${library}"
    VERBATIM)
  add_library(${library} STATIC ${out})
  target_link_libraries(${library} PUBLIC tivra_shell_assets)
endfunction()

# tivra_web_dist(<dist variable> <depends variable>)
# Where the built front end is and what the asset table must wait for:
# web/ built by `npm run build` into <build>/web/dist (each build folder its
# own, so two builds never write one folder), or the folder TIVRA_WEB_DIST
# names when the front-end build is off.
set(TIVRA_WEB_DIST "" CACHE PATH "A built front end to embed when TIVRA_BUILD_WEB is off")
function(tivra_web_dist dist_var depends_var)
  set(web ${CMAKE_SOURCE_DIR}/web)
  if(TIVRA_BUILD_WEB AND EXISTS ${web}/package.json)
    find_program(TIVRA_NPM npm REQUIRED)
    set(dist ${CMAKE_BINARY_DIR}/web/dist)
    set(stamp ${CMAKE_BINARY_DIR}/web/build.stamp)
    file(GLOB_RECURSE inputs CONFIGURE_DEPENDS ${web}/src/* ${web}/public/* ${CMAKE_SOURCE_DIR}/contract/*)
    file(GLOB configs CONFIGURE_DEPENDS ${web}/index.html ${web}/package.json ${web}/package-lock.json
                                        ${web}/vite.config.* ${web}/tsconfig*.json)
    # Vite refuses to start a second build of one project while another runs,
    # and the sanitizers' trees build theirs beside the ordinary tree's: the
    # builds of one checkout take turns on a lock.
    find_program(TIVRA_FLOCK flock)
    set(turn)
    if(TIVRA_FLOCK)
      set(turn ${TIVRA_FLOCK} ${web}/node_modules/.tivra-web-build.lock)
    endif()
    # The "build" script ends with `vite build`: these options reach it.
    add_custom_command(OUTPUT ${stamp}
      COMMAND ${turn} ${TIVRA_NPM} run --silent build -- --outDir ${dist} --emptyOutDir
      COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
      WORKING_DIRECTORY ${web}
      DEPENDS ${inputs} ${configs}
      COMMENT "Building the front end (npm run build)"
      USES_TERMINAL
      VERBATIM)
    set(${dist_var} ${dist} PARENT_SCOPE)
    set(${depends_var} ${stamp} PARENT_SCOPE)
  elseif(TIVRA_WEB_DIST)
    file(GLOB_RECURSE inputs CONFIGURE_DEPENDS ${TIVRA_WEB_DIST}/*)
    set(${dist_var} ${TIVRA_WEB_DIST} PARENT_SCOPE)
    set(${depends_var} ${inputs} PARENT_SCOPE)
  else()
    message(FATAL_ERROR "The till needs its front end: turn TIVRA_BUILD_WEB on (with web/package.json) "
                        "or name a built one with TIVRA_WEB_DIST")
  endif()
endfunction()
