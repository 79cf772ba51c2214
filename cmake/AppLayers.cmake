# The app's feature libraries stand side by side on the shell: one feature opens another's
# screens by class name and reaches it through the shell's link interfaces, so none links or
# includes another, and nothing of the app includes the demo's servers (demo/). Checked at
# configure time, so a slip fails at once, whatever is built.
set(VELQO_APP_FEATURES chat calls account discovery economy house)

# Fails on the first source under `folder` with an include line that matches `pattern`.
function(velqo_refuse_includes folder pattern why)
  file(GLOB_RECURSE sources ${PROJECT_SOURCE_DIR}/${folder}/*.h ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
  foreach(source IN LISTS sources)
    file(STRINGS ${source} includes REGEX "^#include \"${pattern}")
    if(includes)
      file(RELATIVE_PATH shown ${PROJECT_SOURCE_DIR} ${source})
      list(GET includes 0 first)
      message(FATAL_ERROR "${shown}: ${first}: ${why}")
    endif()
  endforeach()
endfunction()

function(velqo_check_app_layers)
  foreach(feature IN LISTS VELQO_APP_FEATURES)
    set(others ${VELQO_APP_FEATURES})
    list(REMOVE_ITEM others ${feature})
    list(JOIN others "|" others_pattern)

    if(TARGET app_${feature})
      get_target_property(links app_${feature} LINK_LIBRARIES)
      foreach(link IN LISTS links)
        if(link MATCHES "^app_(${others_pattern})$")
          message(FATAL_ERROR "app_${feature} links ${link}: a feature library links only the shell and below")
        endif()
      endforeach()
    endif()

    velqo_refuse_includes(app/${feature} "app/(${others_pattern})/" "a feature includes only the shell and below")
  endforeach()
  velqo_refuse_includes(app "demo/" "the app does not include the demo's servers")
endfunction()
