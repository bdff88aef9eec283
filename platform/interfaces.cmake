# The interfaces the core calls, one header each, without their adapters' folders.
add_library(vornik_platform_api INTERFACE)
vornik_include_root(vornik_platform_api INTERFACE "platform/*.h")
