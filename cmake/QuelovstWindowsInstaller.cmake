# The Windows installer, made with NSIS: see packaging/windows/.
add_custom_target(quelovst-installable)
add_dependencies(quelovst-installable Quelovst_Standalone Quelovst_VST3 quelovst-render quelovst-snapshot example-bank)
if(TARGET Quelovst_CLAP)
  add_dependencies(quelovst-installable Quelovst_CLAP)
endif()
