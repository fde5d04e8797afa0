# The browser build: the same game code compiled by emscripten against the
# libraries web/deps.sh built (found through CMAKE_PREFIX_PATH), the assets
# packaged into the page's file system, SDL's GLES2 renderer on WebGL.

set(CUPID_WEB_DIR "${CMAKE_CURRENT_LIST_DIR}")
# The game's code throws and catches (JSON, routines): C++ exceptions on.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# <coroutine>, which emscripten's C++ library lacks.
include_directories(SYSTEM "${CUPID_WEB_DIR}/compat")
# The assets are packaged at /assets of the page's file system.
set(CUPID_RUNTIME_ASSETS_DIR "/assets")
# SDL2_image decodes PNG and JPEG with its built-in stb_image here, yet its
# CMake package still asks for libpng and libjpeg; it links neither, so empty
# stand-ins answer that question.
foreach(stand_in JPEG::JPEG PNG::PNG)
  if(NOT TARGET ${stand_in})
    add_library(${stand_in} INTERFACE IMPORTED)
  endif()
endforeach()
# The sound clips are made into the build folder (never over the desktop
# build's) and packaged in place of the source tree's.
set(CUPID_AUDIO_OUT "${CMAKE_BINARY_DIR}/Audios")
# The browser's sound: each synthesised clip encoded as Ogg Vorbis (Debian's
# oggenc, a fixed stream serial so the same clip gives the same bytes) and
# packaged at /assets/Audios in place of the WAV files. The menu's first
# frame needs none of them: all but the button's click (CUPID_WEB_FIRST_SOUNDS)
# are a package of their own, late.data with its loader late.js, which the
# page loads after the game's first frame.
set(CUPID_WEB_SOUND "${CMAKE_BINARY_DIR}/Sound")
set(CUPID_WEB_LATE "${CMAKE_BINARY_DIR}/LateSound")
set(CUPID_WEB_FIRST_SOUNDS Button)
function(cupid_web_sounds clips)
  find_program(CUPID_OGGENC oggenc)
  if(NOT CUPID_OGGENC)
    message(FATAL_ERROR "the browser build encodes its sound with oggenc; install vorbis-tools (scripts/web)")
  endif()
  set(outputs)
  set(late)
  foreach(clip ${clips})
    if(clip IN_LIST CUPID_WEB_FIRST_SOUNDS)
      set(dir "${CUPID_WEB_SOUND}")
    else()
      set(dir "${CUPID_WEB_LATE}")
    endif()
    set(ogg "${dir}/${clip}.ogg")
    add_custom_command(OUTPUT "${ogg}"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${dir}"
      COMMAND ${CUPID_OGGENC} -Q -q 2 --serial 1 -o "${ogg}" "${CUPID_AUDIO_OUT}/${clip}.wav"
      DEPENDS "${CUPID_AUDIO_OUT}/${clip}.wav"
      VERBATIM)
    list(APPEND outputs "${ogg}")
    if(NOT clip IN_LIST CUPID_WEB_FIRST_SOUNDS)
      list(APPEND late "${ogg}")
    endif()
  endforeach()
  # The late package, made with emscripten's own file packager.
  add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/late.data" "${CMAKE_BINARY_DIR}/late.js"
    COMMAND python3 "${EMSCRIPTEN_ROOT_PATH}/tools/file_packager.py" late.data
            "--preload" "${CUPID_WEB_LATE}@/assets/Audios" "--js-output=late.js"
    WORKING_DIRECTORY "${CMAKE_BINARY_DIR}"
    DEPENDS ${late}
    VERBATIM)
  add_custom_target(sound_clips_ogg ALL DEPENDS ${outputs} "${CMAKE_BINARY_DIR}/late.data")
  add_dependencies(cupid sound_clips_ogg)
  set_property(TARGET cupid APPEND PROPERTY LINK_DEPENDS ${outputs})
endfunction()
# Saves live in /save, a folder kept in the browser's IndexedDB.
set(CUPID_WEB_SAVE_DIR "/save")
# The text font the desktop build takes from the fonts-quicksand package.
set(CUPID_WEB_FONT "/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf")

function(cupid_web_package target)
  if(NOT EXISTS "${CUPID_WEB_FONT}")
    message(FATAL_ERROR "the browser build packages ${CUPID_WEB_FONT}; install fonts-quicksand (scripts/setup)")
  endif()
  set_target_properties(${target} PROPERTIES SUFFIX ".js")
  target_link_options(${target} PRIVATE
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=64MB
    -sMIN_WEBGL_VERSION=1
    -sMAX_WEBGL_VERSION=2
    -sEXIT_RUNTIME=0
    -sEXPORTED_FUNCTIONS=_main,_cupid_command,_cupid_paused,_cupid_refit,_cupid_late_files_arrived,_cupid_flush_saves
    # SDL's audio calls these from its inline JavaScript (the list in a file:
    # a "$" would not survive the build's shell).
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CUPID_WEB_DIR}/library-funcs.json"
    -sEXPORTED_RUNTIME_METHODS=ccall,cwrap,FS,UTF8ToString,addRunDependency,removeRunDependency,FS_createPath,FS_createDataFile,FS_createPreloadedFile
    -sFORCE_FILESYSTEM=1
    -lidbfs.js
    "--preload-file=${CUPID_ASSETS_DIR}@/assets"
    "--exclude-file=${CUPID_ASSETS_DIR}/Audios/*"
    "--preload-file=${CUPID_WEB_SOUND}@/assets/Audios"
    "--preload-file=${CUPID_WEB_FONT}@${CUPID_WEB_FONT}"
    "--exclude-file=*.md"
    "--pre-js=${CUPID_WEB_DIR}/pre.js")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${CUPID_WEB_DIR}/pre.js")
  # The page next to the game.
  add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/index.html"
    COMMAND ${CMAKE_COMMAND} -E copy "${CUPID_WEB_DIR}/index.html" "${CMAKE_BINARY_DIR}/index.html"
    DEPENDS "${CUPID_WEB_DIR}/index.html"
    VERBATIM)
  add_custom_target(web_page ALL DEPENDS "${CMAKE_BINARY_DIR}/index.html")
  # The packaged assets: a changed asset file repackages them.
  file(GLOB_RECURSE packaged CONFIGURE_DEPENDS "${CUPID_ASSETS_DIR}/*")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${packaged})
endfunction()

# The libraries are static here: their packages name them NAME::NAME-static,
# the game links NAME::NAME.
find_package(SDL2 REQUIRED)
foreach(lib SDL2_image SDL2_mixer SDL2_ttf)
  find_package(${lib} REQUIRED)
endforeach()
foreach(lib SDL2 SDL2_image SDL2_mixer SDL2_ttf)
  if(NOT TARGET ${lib}::${lib} AND TARGET ${lib}::${lib}-static)
    add_library(${lib}::${lib} INTERFACE IMPORTED)
    target_link_libraries(${lib}::${lib} INTERFACE ${lib}::${lib}-static)
  endif()
endforeach()
