# A search's lines are scanned in another process as the search found them: the scan takes from
# the search's record beside them (".mipf_data" and ".settings", kept in another folder) what the
# invariant's number and the lines depend on, here the subgroup start the number was counted from.
# On 22266, invariant 36 counted from "start subgroup 3 1" is another invariant than 36 without a
# start (288 Ishibashi labels each, digests e74cb5a668133fcf and fd6e973f6a2fe7d6); its search with
# colour stack 8 finds 545 candidates, 24 with a solution. Two of those and one without are
# kept with the record; the second start, a fresh process without a subgroup start, scans them.
build cy 22266
start subgroup 3 1
select invariant 36
search generic_sm 8 9
system mkdir ~/kept && cd ~/N_Tensor22266 && cp 'Susy_MIPF__036[8:9].mipf_data' 'Susy_MIPF__036[8:9].settings' ~/kept/ && grep -m2 ' -2$' 'Susy_MIPF__036[8:9].analysed' > ~/want && grep -m1 ' -1$' 'Susy_MIPF__036[8:9].analysed' >> ~/want && sed 's/ -[12]$/ 0/' ~/want > ~/kept/'Susy_MIPF__036[8:9].models' && echo '-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 name -1' >> ~/kept/'Susy_MIPF__036[8:9].models'
system grep -h -e ^start -e ^select ~/kept/*.mipf_data
