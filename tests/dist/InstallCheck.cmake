# Installs the build into a fresh prefix and runs the installed game there, headless, from
# another folder: it must find its assets and its jar without the build tree.
#   cmake -DBUILD_DIR=<build> -P InstallCheck.cmake
# The prefix is a new temporary folder of each run (under TMPDIR), removed at the end, so two
# runs of the suite at once never share it.
if(DEFINED ENV{TMPDIR} AND IS_DIRECTORY "$ENV{TMPDIR}")
  set(temp_root "$ENV{TMPDIR}")
else()
  set(temp_root /tmp)
endif()
execute_process(COMMAND mktemp -d "${temp_root}/pelagor-install-XXXXXX"
                OUTPUT_VARIABLE PREFIX OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT IS_DIRECTORY "${PREFIX}")
  message(FATAL_ERROR "cannot make a temporary folder in ${temp_root}")
endif()
function(fail text)
  file(REMOVE_RECURSE ${PREFIX})
  message(FATAL_ERROR "${text}")
endfunction()
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  fail("cmake --install failed: ${err}")
endif()

set(expected
  bin/pelagor
  share/applications/com.quorvane.pelagor.desktop
  share/metainfo/com.quorvane.pelagor.metainfo.xml
  share/icons/hicolor/48x48/apps/com.quorvane.pelagor.png
  share/icons/hicolor/256x256/apps/com.quorvane.pelagor.png
  share/icons/hicolor/scalable/apps/com.quorvane.pelagor.svg
  share/pelagor/pelagor-activity.jar
  share/pelagor/assets/BG_Play_Are_1_1-ipad.jpg
  share/pelagor/assets/privacy_policy.html
  share/pelagor/assets/manifest.tsv
  "share/pelagor/assets/fonts/Britannic Bold.ttf"
  "share/pelagor/assets/DapplewickBG_sound 896.mp3")
foreach(file IN LISTS expected)
  if(NOT EXISTS "${PREFIX}/${file}")
    fail("not installed: ${file}")
  endif()
endforeach()

set(work ${PREFIX}/run)
file(MAKE_DIRECTORY ${work})
file(WRITE ${work}/menu.script "wait 1\ntap 578 135\nwait 0.5\nstate\nscreenshot ${work}/menu.png\n")
# In an environment of its own (nothing of the caller's but the sanitizers' settings), so
# neither PELAGOR_ASSETS nor a HOME elsewhere can point it at files of the build tree.
set(game_env PATH=/usr/bin:/bin HOME=${work}/home TZ=UTC LANG=C.UTF-8)
foreach(name ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS)
  if(DEFINED ENV{${name}})
    list(APPEND game_env "${name}=$ENV{${name}}")
  endif()
endforeach()
execute_process(
  COMMAND /usr/bin/env -i ${game_env}
          ${PREFIX}/bin/pelagor --headless --script ${work}/menu.script --trace ${work}/menu.trace
          --store ${work}/progress.db
  WORKING_DIRECTORY ${work}
  RESULT_VARIABLE status ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  fail("the installed game failed (${status}): ${err}")
endif()
file(READ ${work}/menu.trace trace)
foreach(bad "cannot load" "cannot open" "not found")
  string(FIND "${trace}" "${bad}" at)
  if(NOT at EQUAL -1)
    string(SUBSTRING "${trace}" ${at} 200 context)
    fail("the installed game logged '${bad}': ${context}")
  endif()
endforeach()
string(FIND "${trace}" "\"screen\":\"ChooseGun\"" at)
if(at EQUAL -1)
  fail("the installed game did not reach the gun selection:\n${trace}")
endif()
if(NOT EXISTS ${work}/menu.png)
  fail("the installed game wrote no screenshot")
endif()
file(REMOVE_RECURSE ${PREFIX})
