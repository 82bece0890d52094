# The model browser on a hand-written model database in ~/db. Model 18 is in the statistics (a
# solution with a hidden sector) but not in "Models.data": the browse ends there, which ends a
# background run. The second run browses model 17 (see model_browser.then.cmd).
help browse standard_model
system mkdir ~/db
system printf '0 17 1 4 U3U2U1U1_VVVV_0_17 *****#####\n0 18 2 7 U3U2U1U1_VVVV_0_18 *****\n' > ~/db/Models.stat
system printf '17 0 2 3 7 8 12 13 17 18 3 2 1 1\n' > ~/db/Models.data
system printf '0 0 0 0 3 2 1 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 0 -3 3 6 0 0 1 0 0 0 1 0 0 0 0 0 0 0 2 0 1 -1 0 0 1 0 -2 17 -1 0 122224 43\n' > ~/db/Models.list
set ModelDir ~/db
browse standard_model 18
