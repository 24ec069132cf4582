# bench_runcmd starts the runcmd that this build makes.
target_compile_definitions(${bench} PRIVATE RUNCMD_PATH="$<TARGET_FILE:runcmd>")
add_dependencies(${bench} runcmd)
