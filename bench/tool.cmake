# The tovak command's import and export are raced against GDALTranslate,
# the library behind gdal_translate, in one process; only where GDAL was
# found and the command built.
if(TARGET tovak_commands)
  target_link_libraries(${bench} PRIVATE tovak_commands GDAL::GDAL)
else()
  set_target_properties(${bench} PROPERTIES EXCLUDE_FROM_ALL TRUE)
endif()
